#include "base/Lines.h"

namespace qvn {
namespace {

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> lines;
  auto add = [&](std::basic_string_view<Char> line) { lines.emplace_back(line); };
  detail::ForEachLineIn(text, add);
  return lines;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) { return Split(text); }

std::vector<std::u16string> SplitLines(std::u16string_view text) { return Split(text); }

}  // namespace qvn
