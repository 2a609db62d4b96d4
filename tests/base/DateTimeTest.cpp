#include "base/DateTime.h"

#include <gtest/gtest.h>

namespace qvn {

TEST(DateTime, DayNumbersMatchTheEpoch) {
  EXPECT_EQ(TryEncodeDate(1899, 12, 30)->value, 0.0);
  EXPECT_EQ(TryEncodeDate(1899, 12, 31)->value, 1.0);
  EXPECT_EQ(TryEncodeDate(2000, 1, 1)->value, 36526.0);
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0));
}

TEST(DateTime, DecodeInvertsEncode) {
  const DateParts in{2026, 12, 12, 15, 30, 44, 0};
  const DateParts out = DecodeDateTime(*TryEncodeDateTime(in));
  EXPECT_EQ(out.year, 2026);
  EXPECT_EQ(out.month, 12);
  EXPECT_EQ(out.day, 12);
  EXPECT_EQ(out.hour, 15);
  EXPECT_EQ(out.minute, 30);
  EXPECT_EQ(out.second, 44);
}

TEST(DateTime, DosDateTimeRoundTripsAtTwoSecondResolution) {
  const auto value = *TryEncodeDateTime({2024, 3, 15, 10, 20, 31, 0});
  const auto dos = DateTimeToDos(value);
  ASSERT_TRUE(dos);
  EXPECT_EQ(*dos, (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u);
  const DateParts back = DecodeDateTime(*DosToDateTime(*dos));
  EXPECT_EQ(back.second, 30);
  EXPECT_FALSE(DateTimeToDos(TDateTime{0.0}));  // 1899 is before 1980
  EXPECT_FALSE(DosToDateTime(0));               // month 0, day 0
}

}  // namespace qvn
