#include "support/DosDate.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *TryEncodeDateTime({y, mo, d, h, mi, s, 0});
}

TEST(DosDate, DateTimeToDosHexWritesEightUpperCaseDigits) {
  EXPECT_EQ(DateTimeToDosHex(At(2024, 3, 15, 10, 20, 30)), "586F528F");
  EXPECT_EQ(DateTimeToDosHex(At(1980, 1, 1)), "00210000");
  EXPECT_EQ(DateTimeToDosHex(At(1979, 12, 31, 23, 59, 58)), "00000000");
  EXPECT_EQ(DateTimeToDosHex(At(2108, 1, 1)), "00000000");
}

struct DosCase {
  const char* text;
  TDateTime expected;
};

class DosHex : public ::testing::TestWithParam<DosCase> {};

TEST_P(DosHex, GivesTheDateTimeOrDayZero) {
  EXPECT_EQ(DosHexToDateTime(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DosHex,
                         ::testing::Values(DosCase{"586F528F", At(2024, 3, 15, 10, 20, 30)},
                                           DosCase{"586f528f", At(2024, 3, 15, 10, 20, 30)},
                                           DosCase{"00210000", At(1980, 1, 1)},
                                           DosCase{"00000000", TDateTime{}},
                                           DosCase{"586F528", TDateTime{}},    // 7 characters
                                           DosCase{"586F528F0", TDateTime{}},  // 9 characters
                                           DosCase{"XYZ12345", TDateTime{}},   // not hexadecimal
                                           DosCase{"00000001", TDateTime{}},   // month 0, day 0
                                           DosCase{"589F528F", TDateTime{}},   // 31 April
                                           DosCase{"586FBF9F", TDateTime{}},   // 23:60
                                           DosCase{"", TDateTime{}}));

TEST(DosDate, HexDateToDateReadsHexadecimalFields) {
  EXPECT_EQ(HexDateToDate("07E8030F"), At(2024, 3, 15));
  EXPECT_EQ(HexDateToDate("07e8021d"), At(2024, 2, 29));
  // Another length is day 0, not an error.
  EXPECT_EQ(HexDateToDate("07E803"), TDateTime{});
  EXPECT_EQ(HexDateToDate(""), TDateTime{});
  // An invalid date or malformed digits are for the caller to handle.
  EXPECT_FALSE(HexDateToDate("07E7021D"));  // 29 February 2023
  EXPECT_FALSE(HexDateToDate("07E80D01"));  // month 13
  EXPECT_FALSE(HexDateToDate("07E8XX01"));
  EXPECT_FALSE(HexDateToDate("0000010F"));  // year 0
}

}  // namespace
}  // namespace qvn
