#include "base/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvn {
namespace {

struct HexCase {
  std::string_view text;
  std::size_t maxDigits;
  std::optional<uint64_t> value;
};

class HexDigits : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexDigits, ReadsDigitsOnlyUpToTheLimit) {
  const HexCase& c = GetParam();
  EXPECT_EQ(ParseHexDigits(c.text, c.maxDigits), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HexDigits,
    ::testing::Values(HexCase{"0", 8, 0}, HexCase{"09aF", 8, 0x09AF}, HexCase{"DEADbeef", 8, 0xDEADBEEF},
                      HexCase{"FFFFFFFFFFFFFFFF", 16, UINT64_MAX}, HexCase{"123456789", 8, std::nullopt},
                      HexCase{"11111111111111111", 17, std::nullopt}, HexCase{"", 8, std::nullopt},
                      HexCase{" 1", 8, std::nullopt}, HexCase{"1 ", 8, std::nullopt},
                      HexCase{"+1", 8, std::nullopt}, HexCase{"0x1", 8, std::nullopt},
                      HexCase{"g", 8, std::nullopt}, HexCase{"@", 8, std::nullopt},
                      HexCase{"`", 8, std::nullopt}, HexCase{"G0", 8, std::nullopt}));

TEST(HexDigitValue, EachDigitAndItsNeighbours) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const int expected = c >= '0' && c <= '9'   ? c - '0'
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : -1;
    EXPECT_EQ(HexDigitValue(ch), expected) << c;
  }
}

}  // namespace
}  // namespace qvn
