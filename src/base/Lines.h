#pragma once
// Splitting a text into lines the way the system's own list files are read:
// a line ends at CR LF, at a lone CR or at a lone LF, and a final line break
// does not start another (empty) line.
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

namespace detail {

template <typename Char, typename F>
void ForEachLineIn(std::basic_string_view<Char> text, F& f) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n')) ++end;
    f(text.substr(start, end - start));
    if (end == text.size()) return;
    start = end + 1;
    if (text[end] == Char('\r') && start < text.size() && text[start] == Char('\n')) ++start;
  }
}

}  // namespace detail

// Calls f(line) for each line of text, in order, with views into text.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  detail::ForEachLineIn(text, f);
}
template <typename F>
void ForEachLine(std::u16string_view text, F&& f) {
  detail::ForEachLineIn(text, f);
}

std::vector<std::string> SplitLines(std::string_view text);
std::vector<std::u16string> SplitLines(std::u16string_view text);

}  // namespace qvn
