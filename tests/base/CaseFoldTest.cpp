#include "base/CaseFold.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/TextCodec.h"

namespace qvn {
namespace {

// The capital and small letters of Windows-1252, in pairs.
constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŠŒŽŸ";
constexpr std::string_view kSmalls = "abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþšœžÿ";

// Each character of a Windows-1252 text, as UTF-8.
std::vector<std::string> Characters(std::string_view cp1252) {
  std::vector<std::string> out;
  for (const char c : cp1252) out.push_back(Cp1252ToUtf8(std::string_view(&c, 1)));
  return out;
}

TEST(CaseFold, EveryCapitalOfTheCodePageFoldsToItsSmallLetter) {
  const auto capitals = Characters(Utf8ToCp1252(kCapitals));
  const auto smalls = Characters(Utf8ToCp1252(kSmalls));
  ASSERT_EQ(capitals.size(), 60u);
  ASSERT_EQ(smalls.size(), capitals.size());
  for (std::size_t i = 0; i < capitals.size(); ++i) {
    EXPECT_EQ(FoldCase(capitals[i]), smalls[i]) << capitals[i];
    EXPECT_EQ(FoldCase(smalls[i]), smalls[i]) << smalls[i];
    EXPECT_TRUE(EqualIgnoringCase(capitals[i], smalls[i])) << capitals[i];
  }
}

TEST(CaseFold, EveryOtherCharacterOfTheCodePageStaysAsItIs) {
  const std::string capitals = Utf8ToCp1252(kCapitals);
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (capitals.find(byte) != std::string::npos) continue;
    const std::string c = Cp1252ToUtf8(std::string_view(&byte, 1));
    EXPECT_EQ(FoldCase(c), c) << "byte " << b;  // ×, ß, µ, ÷, ƒ, the small letters, ...
  }
}

struct CompareCase {
  std::string_view a, b;
  bool equal;
};

class CaseFoldCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CaseFoldCompare, EqualOnlyWhenTheTextsDifferInCaseAlone) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(!LessIgnoringCase(c.a, c.b) && !LessIgnoringCase(c.b, c.a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaseFoldCompare,
    ::testing::Values(CompareCase{"Straße Ärger", "STRAßE äRGER", true}, CompareCase{"ŒUVRE", "œuvre", true},
                      CompareCase{"ŸSER", "ÿser", true}, CompareCase{"Ä", "A", false},
                      CompareCase{"ÿ", "y", false}, CompareCase{"×", "÷", false},
                      CompareCase{"ß", "SS", false}, CompareCase{"Ω", "ω", false},  // not in the code page
                      CompareCase{"\xC3", "\xC3", true}, CompareCase{"\xC3" "A", "\xC3" "a", true},
                      CompareCase{"\xC3\x84", "\xC3\xA4\xA4", false}, CompareCase{"", "", true}));

TEST(CaseFold, OrderPutsLettersOfAnyCaseTogether) {
  EXPECT_TRUE(LessIgnoringCase("äb", "ÄC"));
  EXPECT_TRUE(LessIgnoringCase("a", "B"));
  EXPECT_FALSE(LessIgnoringCase("B", "a"));
}

TEST(CaseFold, AsciiRulesTouchOnlyAToZ) {
  EXPECT_EQ(UpperAscii("abz äÿ 1@[`{"), "ABZ äÿ 1@[`{");
  EXPECT_EQ(LowerAscii("ABZ ÄŸ 1@[`{"), "abz ÄŸ 1@[`{");
}

}  // namespace
}  // namespace qvn
