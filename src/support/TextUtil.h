#pragma once
// Small text rules. Texts are UTF-8; where a rule counts characters it counts
// UTF-16 code units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

// With a = place of the first "@" and d = place of the first "." (1-based, 0
// when absent): valid exactly when a > 1, d > 1, |d - a| > 2, no "/" and no
// "\" in the text and at least 6 characters.
bool IsValidMailAddress(std::string_view text);
// The singular exactly when count is 1.
std::string ChoosePlural(int64_t count, std::string_view singular, std::string_view plural);
// The UTF-16 code units in reverse order.
std::u16string ReverseText(std::u16string_view text);
// The characters in reverse order (a character outside the basic plane keeps
// its two halves in order, as UTF-8 cannot hold a lone half).
std::string ReverseText(std::string_view text);
// Every occurrence of each character of chars removed.
std::string RemoveChars(std::string_view text, std::string_view chars);
// Pieces between separators, empty pieces included; an empty text gives no
// pieces and a final separator ends the last piece ("a;" gives "a", ";" gives "").
std::vector<std::string> SplitText(std::string_view text, char separator);
// Equal after upper-casing the letters a-z.
bool SameTextNoCase(std::string_view a, std::string_view b);
// One leading "$" removed, blanks trimmed, the rest read as 1 to 16
// hexadecimal digits; nullopt when malformed.
[[nodiscard]] std::optional<int64_t> HexToInt(std::string_view text);

// Fields of the local date.
int CurrentDay();
int CurrentMonth();
int CurrentYear();

}  // namespace qvn
