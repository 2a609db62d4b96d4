#pragma once
// The system's date-time value: days since 30 December 1899 (day 0) as a
// double, the fraction being the time of day. Local time throughout.
#include <cstdint>
#include <optional>

namespace qvn {

struct TDateTime {
  double value = 0.0;
  friend bool operator==(TDateTime, TDateTime) = default;
  friend auto operator<=>(TDateTime, TDateTime) = default;
};

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Valid calendar date (years 1..9999) as a day number; nullopt when invalid.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
// Valid time of day (0-23, 0-59, 0-59, 0-999) as a day fraction; nullopt when invalid.
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond = 0);
std::optional<TDateTime> TryEncodeDateTime(const DateParts& parts);
DateParts DecodeDateTime(TDateTime value);

// The local time now.
TDateTime Now();

// 32-bit DOS date-time: date in the high 16 bits (years since 1980 << 9 | month
// << 5 | day), time in the low 16 (hour << 11 | minute << 5 | second / 2).
// Dates outside 1980..2107 cannot be represented: nullopt.
std::optional<uint32_t> DateTimeToDos(TDateTime value);
// nullopt when the fields do not form a valid date and time.
std::optional<TDateTime> DosToDateTime(uint32_t dos);

}  // namespace qvn
