#include "base/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace qvn {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1 January of year 1 to the given date (proleptic Gregorian).
long DaysFromCivilStart(int y, int m, int d) {
  const long py = y - 1;
  long days = py * 365 + py / 4 - py / 100 + py / 400;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  return days + d - 1;
}

const long kEpochOffset = DaysFromCivilStart(1899, 12, 30);

}  // namespace

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return TDateTime{static_cast<double>(DaysFromCivilStart(year, month, day) - kEpochOffset)};
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  return TDateTime{ms / 86400000.0};
}

std::optional<TDateTime> TryEncodeDateTime(const DateParts& p) {
  const auto date = TryEncodeDate(p.year, p.month, p.day);
  const auto time = TryEncodeTime(p.hour, p.minute, p.second, p.millisecond);
  if (!date || !time) return std::nullopt;
  // Before day 0 the fraction counts away from zero, as the day number does.
  const double v = date->value >= 0 ? date->value + time->value : date->value - time->value;
  return TDateTime{v};
}

DateParts DecodeDateTime(TDateTime value) {
  DateParts p;
  const double whole = std::trunc(value.value);
  double frac = std::fabs(value.value - whole);
  long ms = std::lround(frac * 86400000.0);
  long day = static_cast<long>(whole);
  if (ms >= 86400000L) {
    ms -= 86400000L;
    day += value.value >= 0 ? 1 : -1;
  }
  long n = day + kEpochOffset;  // days since 0001-01-01
  int y = 1;
  // Whole 400-year cycles first, then single years.
  y += static_cast<int>(n / 146097) * 400;
  n %= 146097;
  while (n >= (IsLeap(y) ? 366 : 365)) {
    n -= IsLeap(y) ? 366 : 365;
    ++y;
  }
  int m = 1;
  while (n >= DaysInMonth(y, m)) {
    n -= DaysInMonth(y, m);
    ++m;
  }
  p.year = y;
  p.month = m;
  p.day = static_cast<int>(n) + 1;
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
              local.tm_min, local.tm_sec, static_cast<int>(ms)};
  return TryEncodeDateTime(p).value_or(TDateTime{});
}

std::optional<uint32_t> DateTimeToDos(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  if (p.year < 1980 || p.year > 2107) return std::nullopt;
  const uint32_t date = static_cast<uint32_t>(((p.year - 1980) << 9) | (p.month << 5) | p.day);
  const uint32_t time = static_cast<uint32_t>((p.hour << 11) | (p.minute << 5) | (p.second / 2));
  return (date << 16) | time;
}

std::optional<TDateTime> DosToDateTime(uint32_t dos) {
  const uint32_t date = dos >> 16;
  const uint32_t time = dos & 0xFFFF;
  DateParts p;
  p.year = static_cast<int>((date >> 9) + 1980);
  p.month = static_cast<int>((date >> 5) & 0x0F);
  p.day = static_cast<int>(date & 0x1F);
  p.hour = static_cast<int>(time >> 11);
  p.minute = static_cast<int>((time >> 5) & 0x3F);
  p.second = static_cast<int>((time & 0x1F) * 2);
  return TryEncodeDateTime(p);
}

}  // namespace qvn
