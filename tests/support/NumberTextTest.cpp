#include "support/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvn {
namespace {

const platform::Locale kGerman = platform::Locale::German();

struct SizeCase {
  int64_t size;
  const char* text;
};

class ByteSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ByteSize, InTheGermanLocale) {
  EXPECT_EQ(FormatByteSize(GetParam().size, kGerman), GetParam().text) << GetParam().size;
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteSize,
                         ::testing::Values(SizeCase{0, "0 Byte"}, SizeCase{512, "512 Byte"},
                                           SizeCase{1023, "1.023 Byte"}, SizeCase{1024, "1,00 KB"},
                                           SizeCase{1152, "1,13 KB"},  // 1,125: half away from zero
                                           SizeCase{1536, "1,50 KB"}, SizeCase{1048575, "1.024,00 KB"},
                                           SizeCase{5242880, "5,00 MB"}, SizeCase{1073741824, "1,00 GB"},
                                           SizeCase{1099511627776, "1.024,00 GB"},
                                           SizeCase{-1536, "-1,50 KB"}, SizeCase{-512, "-512 Byte"}));

TEST(NumberText, FormatIntegerGroupsThousands) {
  EXPECT_EQ(FormatInteger(999, kGerman), "999");
  EXPECT_EQ(FormatInteger(1000, kGerman), "1.000");
  EXPECT_EQ(FormatInteger(-1234567, kGerman), "-1.234.567");
  EXPECT_EQ(FormatInteger(std::numeric_limits<int64_t>::min(), kGerman), "-9.223.372.036.854.775.808");
}

TEST(NumberText, FormatNumberRoundsAndSeparates) {
  EXPECT_EQ(FormatNumber(8, 2, 1234567.891, kGerman), "1.234.567,89");
  EXPECT_EQ(FormatNumber(8, 3, 1234.5, kGerman), "1.234,500");
  EXPECT_EQ(FormatNumber(8, 0, 2.5, kGerman), "3");
  EXPECT_EQ(FormatNumber(8, 2, 999.999, kGerman), "1.000,00");
  EXPECT_EQ(FormatNumber(8, 2, 0.004, kGerman), "0,00");
  EXPECT_EQ(FormatNumber(8, 2, -0.004, kGerman), "0,00");  // no "-0,00"
  EXPECT_EQ(FormatNumber(8, 2, 1e-300, kGerman), "0,00");
  EXPECT_EQ(FormatNumber(8, 1, 1e20, kGerman), "100.000.000.000.000.000.000,0");
  EXPECT_EQ(FormatNumber(8, 2, std::nan(""), kGerman), "");
  EXPECT_EQ(FormatNumber(8, 2, HUGE_VAL, kGerman), "");
  EXPECT_EQ(FormatNumber(8, -1, 1.0, kGerman), "");
}

TEST(NumberText, SeparatorsComeFromTheLocale) {
  const platform::Locale swiss("dd.MM.yyyy", "HH:mm", "'", ".");
  EXPECT_EQ(FormatNumber(8, 2, 1234567.5, swiss), "1'234'567.50");
  EXPECT_EQ(FormatByteSize(1536, swiss), "1.50 KB");
  const platform::Locale none("", "", "", ",");
  EXPECT_EQ(FormatInteger(1234567, none), "1234567");
}

}  // namespace
}  // namespace qvn
