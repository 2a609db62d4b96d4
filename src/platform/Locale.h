#pragma once
// The user's regional settings as far as this system uses them: the short
// date and time formats and the number separators. Formats are patterns of
// the letters d, M, y (date), H, h, m, s, AP (time); text in single quotes and
// every other character stand for themselves ("dd.MM.yyyy", "HH:mm").
#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"

namespace qvn::platform {

class Locale {
 public:
  Locale(std::string shortDateFormat, std::string shortTimeFormat, std::string thousandSeparator,
         std::string decimalSeparator);

  // "dd.MM.yyyy", "HH:mm", "." and ",": the settings the system was made for,
  // and the fallback wherever the user's locale says nothing useful.
  static Locale German();
  // The user's locale as the environment selects it (LC_ALL, then LC_NUMERIC /
  // LC_TIME, then LANG). An unset, "C" or "POSIX" locale, or one the system
  // does not know, gives the German settings for that part.
  static Locale FromEnvironment();

  const std::string& ShortDateFormat() const { return shortDate_; }
  const std::string& ShortTimeFormat() const { return shortTime_; }
  const std::string& ThousandSeparator() const { return thousands_; }
  const std::string& DecimalSeparator() const { return decimal_; }
  // Short date format + " " + short time format.
  std::string ShortDateTimeFormat() const { return shortDate_ + " " + shortTime_; }

 private:
  std::string shortDate_;
  std::string shortTime_;
  std::string thousands_;
  std::string decimal_;
};

// The user's locale, read from the environment once per process.
const Locale& UserLocale();

// Formats a date-time with a pattern: d/dd day, M/MM month, yy/yyyy year,
// H/HH hour (0-23), h/hh hour (1-12), m/mm minute, s/ss second, AP or ap for
// AM/PM, 'quoted' text literal ('' is one quote). Other characters are copied.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// A strftime format (as the C library's locale gives it) as a pattern of the
// form above; nullopt when it uses a conversion without an equivalent.
// dropSeconds leaves out the seconds and the separator before them.
std::optional<std::string> PatternFromStrftime(std::string_view format, bool dropSeconds = false);

}  // namespace qvn::platform
