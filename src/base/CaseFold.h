#pragma once
// Letter case. Two kinds of rule use it: the ones that name the letters a-z
// (UpperAscii, LowerAscii), and every comparison "without regard to case" of
// names and texts the user or the server gives (registry keys, INI sections
// and keys, history lines, the pushmail list, record store keys), which treats
// all the letters of the Windows code page alike (FoldCase).
#include <string>
#include <string_view>

namespace qvn {

// The letters a-z upper-cased (A-Z lower-cased); every other byte as it is.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// UTF-8 text with each capital letter that Windows-1252 holds replaced by its
// small letter: A-Z, À-Þ (but ×), Š, Œ, Ž and Ÿ (to ÿ). Everything else, a
// malformed sequence included, stays as it is, so texts that differ in more
// than case never fold alike. Two texts are equal without regard to case
// exactly when their folds are equal; the byte order of the folds orders them
// without regard to case.
std::string FoldCase(std::string_view text);

[[nodiscard]] bool EqualIgnoringCase(std::string_view a, std::string_view b);
// a before b without regard to case (texts that differ only in case are equivalent).
[[nodiscard]] bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qvn
