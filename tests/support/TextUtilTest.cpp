#include "support/TextUtil.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

struct MailCase {
  const char* text;
  bool valid;
};

class MailAddress : public ::testing::TestWithParam<MailCase> {};

TEST_P(MailAddress, FollowsThePlacesOfAtAndFirstDot) {
  EXPECT_EQ(IsValidMailAddress(GetParam().text), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailAddress,
    ::testing::Values(MailCase{"ab@cd.de", true},        // "@" at 3, "." at 6, 8 characters
                      MailCase{"a@bc.d", true},          // 6 characters are enough
                      MailCase{"a.bc@cd.de", true},      // the first "." three places before "@"
                      MailCase{"ü@bc.d", true},          // counts characters, not bytes
                      MailCase{"@abc.de", false},        // "@" first
                      MailCase{"ab@c.de", false},        // first "." two places after "@"
                      MailCase{"a.b@cd.de", false},      // first "." two places before "@"
                      MailCase{"a@b.de", false},         // two places after, although 6 long
                      MailCase{"a@bc.", false},          // 5 characters
                      MailCase{"é@bc.", false},          // 5 characters in 6 bytes
                      MailCase{".b@cdef", false},        // "." first
                      MailCase{"ab@cd/e.de", false}, MailCase{"ab@cd\\e.de", false},
                      MailCase{"abcdef.de", false},      // no "@"
                      MailCase{"ab@cdefgh", false},      // no "."
                      MailCase{"", false}));

TEST(TextUtil, ChoosePluralTakesTheSingularOnlyForOne) {
  EXPECT_EQ(ChoosePlural(0, "Mitteilung", "Mitteilungen"), "Mitteilungen");
  EXPECT_EQ(ChoosePlural(1, "Mitteilung", "Mitteilungen"), "Mitteilung");
  EXPECT_EQ(ChoosePlural(2, "Mitteilung", "Mitteilungen"), "Mitteilungen");
  EXPECT_EQ(ChoosePlural(-1, "Mitteilung", "Mitteilungen"), "Mitteilungen");
}

TEST(TextUtil, ReverseTextReversesCharactersNotBytes) {
  EXPECT_EQ(ReverseText(std::string("{ABC-12}")), "}21-CBA{");
  EXPECT_EQ(ReverseText(std::string("Grüße")), "eßürG");
  EXPECT_EQ(ReverseText(std::string("a\xF0\x9F\x98\x80z")), "z\xF0\x9F\x98\x80" "a");
  EXPECT_EQ(ReverseText(std::string()), "");
  // The UTF-16 form reverses code units exactly.
  const std::u16string units = u"a\xD83D\xDE00z";
  EXPECT_EQ(ReverseText(units), (std::u16string{u'z', 0xDE00, 0xD83D, u'a'}));
  EXPECT_EQ(ReverseText(ReverseText(units)), units);
}

TEST(TextUtil, RemoveCharsDropsEveryListedCharacter) {
  EXPECT_EQ(RemoveChars("{1A2B-3C}", "{}-"), "1A2B3C");
  EXPECT_EQ(RemoveChars("Grüße aus Köln", "üö "), "GrßeausKln");
  EXPECT_EQ(RemoveChars("abc", ""), "abc");
}

struct SplitCase {
  const char* text;
  std::vector<std::string> pieces;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, KeepsEmptyPiecesButNotAFinalOne) {
  EXPECT_EQ(SplitText(GetParam().text, ';'), GetParam().pieces) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Split,
                         ::testing::Values(SplitCase{"a;;b", {"a", "", "b"}}, SplitCase{"a;", {"a"}},
                                           SplitCase{";", {""}}, SplitCase{"", {}},
                                           SplitCase{"a", {"a"}}, SplitCase{";a", {"", "a"}},
                                           SplitCase{"a;;", {"a", ""}}, SplitCase{";;", {"", ""}}));

TEST(TextUtil, SameTextNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(SameTextNoCase("Update-ID", "uPDATE-id"));
  EXPECT_FALSE(SameTextNoCase("Ärger", "ärger"));
  EXPECT_FALSE(SameTextNoCase("abc", "abcd"));
}

struct HexCase {
  const char* text;
  std::optional<int64_t> value;
};

class Hex : public ::testing::TestWithParam<HexCase> {};

TEST_P(Hex, ReadsOrRefuses) { EXPECT_EQ(HexToInt(GetParam().text), GetParam().value) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Hex,
    ::testing::Values(HexCase{"$FF", 255}, HexCase{"ff", 255}, HexCase{" 1a ", 26}, HexCase{"$ 10", 16},
                      HexCase{"07E8", 2024}, HexCase{"FFFFFFFF", 4294967295LL},
                      HexCase{"7FFFFFFFFFFFFFFF", INT64_MAX}, HexCase{"", std::nullopt},
                      HexCase{"$", std::nullopt}, HexCase{"   ", std::nullopt}, HexCase{"$$1", std::nullopt},
                      HexCase{"0x10", std::nullopt}, HexCase{"-1", std::nullopt}, HexCase{"1G", std::nullopt},
                      HexCase{"1 2", std::nullopt}, HexCase{"10000000000000000", std::nullopt}));

}  // namespace
}  // namespace qvn
