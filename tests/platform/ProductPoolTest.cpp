#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ProductPool.h"

namespace qvn::platform {
namespace {

struct PoolCase {
  const char* name;
  std::u16string text;
  std::vector<std::string> ids;
};

class PoolText : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolText, GivesOneReversedIdPerLine) { EXPECT_EQ(ParsePoolText(GetParam().text), GetParam().ids); }

INSTANTIATE_TEST_SUITE_P(Cases, PoolText,
                         ::testing::Values(PoolCase{"lf", u"xyz}1{\n}2{", {"{1}", "{2}"}},
                                           PoolCase{"crlf_final_break", u"QP1}1{\r\n}2{\r\n", {"{1}", "{2}"}},
                                           PoolCase{"cr", u"abc}1{\r}2{", {"{1}", "{2}"}},
                                           PoolCase{"empty_line_kept", u"abc}1{\n\n}2{", {"{1}", "", "{2}"}},
                                           PoolCase{
                                               "lf_cr_is_two_breaks", u"abc}1{\n\r}2{", {"{1}", "", "{2}"}},
                                           PoolCase{"leading_only", u"abc", {}}, PoolCase{"short", u"ab", {}},
                                           PoolCase{"umlaut", u"abc}\u00fc{", {"{\xC3\xBC}"}},
                                           PoolCase{"real_id",
                                                    u"QP1}7B5A2C3D1E0F-3C2B-9A8B-6F5E-4D3C2B1A{",
                                                    {"{A1B2C3D4-E5F6-B8A9-B2C3-F0E1D3C2A5B7}"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductPool, SizeAtOrBelowOffsetPlusOneOrBeyondAnyPoolGivesEmptyListWithoutDataCall) {
  for (int32_t size : {kPoolSizeOffset + 1, kPoolSizeOffset, 0, -1, INT32_MIN, INT32_MAX}) {
    bool called = false;
    EXPECT_TRUE(ReadPool(size, [&](char16_t*) { called = true; }).empty()) << size;
    EXPECT_FALSE(called) << size;
  }
}

TEST(ProductPool, TextIsTakenUpToTheTerminatorAndNeverBeyondTheAnnouncedSize) {
  const std::u16string text = u"QP1}1{\r\n}2{";
  auto fillWith = [](std::u16string content) {
    return [content](char16_t* buffer) { std::copy(content.begin(), content.end(), buffer); };
  };
  EXPECT_EQ(ReadPool(kPoolSizeOffset + static_cast<int32_t>(text.size()) + 1, fillWith(text + u'\0')),
            (std::vector<std::string>{"{1}", "{2}"}));
  // Room for 12 units announced, the text ends early: what follows the terminator is not read.
  EXPECT_EQ(ReadPool(kPoolSizeOffset + 12, fillWith(std::u16string(u"QP1}1{\0}2{", 10))),
            (std::vector<std::string>{"{1}"}));
  // A library that fills the whole buffer without a terminator: n - 1 units are taken.
  EXPECT_EQ(ReadPool(kPoolSizeOffset + 7, fillWith(u"QP1}1{X")), (std::vector<std::string>{"{1}"}));
}

TEST(ProductPool, MissingLibraryIsReportedWithItsPath) {
  qvn::testing::TempFolder folder;
  std::string error;
  EXPECT_FALSE(ProductPool::Open(folder.Path(), &error));
  EXPECT_NE(error.find((folder / "libqvnref.so").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace qvn::platform
