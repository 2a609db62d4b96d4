#include "base/Lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qvn {
namespace {

struct LinesCase {
  std::string_view text;
  std::vector<std::string> lines;
};

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, EndAtCrLfCrOrLf) {
  const LinesCase& c = GetParam();
  EXPECT_EQ(SplitLines(c.text), c.lines);
  // The UTF-16 form splits the same way.
  std::u16string wide(c.text.begin(), c.text.end());
  std::vector<std::u16string> expected;
  for (const std::string& line : c.lines) expected.emplace_back(line.begin(), line.end());
  EXPECT_EQ(SplitLines(std::u16string_view(wide)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lines,
    ::testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\r\n", {"a"}},
                      LinesCase{"a\r\nb", {"a", "b"}}, LinesCase{"a\rb\nc", {"a", "b", "c"}},
                      LinesCase{"a\n\rb", {"a", "", "b"}}, LinesCase{"a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"\r\n\r\n", {"", ""}}, LinesCase{"\n", {""}}, LinesCase{"\r", {""}},
                      LinesCase{"a\r\n\r\n", {"a", ""}}, LinesCase{" x \t", {" x \t"}}));

TEST(ForEachLine, GivesViewsIntoTheText) {
  const std::string text = "one\r\ntwo";
  std::vector<const char*> starts;
  ForEachLine(text, [&](std::string_view line) { starts.push_back(line.data()); });
  EXPECT_EQ(starts, (std::vector<const char*>{text.data(), text.data() + 5}));
}

}  // namespace
}  // namespace qvn
