#include "support/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qvn {
namespace {

// Inserts the thousands separator into a run of decimal digits.
std::string Group(const std::string& digits, const std::string& separator) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// The magnitude of a finite value as integer digits and exactly `decimals`
// fraction digits, rounded half away from zero at 17 significant digits.
void DecimalDigits(double magnitude, int decimals, std::string& intPart, std::string& fracPart) {
  intPart = "0";
  fracPart.assign(static_cast<std::size_t>(decimals), '0');
  if (magnitude == 0.0) return;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 16);
  const std::string sci(buf, res.ptr);  // d.dddddddddddddddde[+-]xx
  const auto e = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  int intDigits = std::atoi(sci.c_str() + e + 1) + 1;
  const long keep = static_cast<long>(intDigits) + decimals;
  if (keep < 0) return;
  if (keep < static_cast<long>(digits.size())) {
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      long i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] == '9') {
          digits[static_cast<std::size_t>(i)] = '0';
        } else {
          ++digits[static_cast<std::size_t>(i)];
          break;
        }
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++intDigits;
      }
    }
  } else {
    digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
  }
  // digits now holds intDigits + decimals digits (intDigits may be <= 0).
  if (intDigits <= 0) {
    digits.insert(0, static_cast<std::size_t>(-intDigits), '0');
    intDigits = 0;
  }
  intPart = digits.substr(0, static_cast<std::size_t>(intDigits));
  fracPart = digits.substr(static_cast<std::size_t>(intDigits));
  const auto nonZero = intPart.find_first_not_of('0');
  intPart = nonZero == std::string::npos ? "0" : intPart.substr(nonZero);
}

}  // namespace

std::string FormatInteger(int64_t value, const platform::Locale& locale) {
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string grouped = Group(std::to_string(magnitude), locale.ThousandSeparator());
  return value < 0 ? "-" + grouped : grouped;
}

std::string FormatNumber(int /*width*/, int decimals, double value, const platform::Locale& locale) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 18) return {};
  std::string intPart, fracPart;
  DecimalDigits(std::fabs(value), decimals, intPart, fracPart);
  std::string out = Group(intPart, locale.ThousandSeparator());
  if (decimals > 0) out += locale.DecimalSeparator() + fracPart;
  const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  return value < 0 && !zero ? "-" + out : out;
}

std::string FormatByteSize(int64_t size, const platform::Locale& locale, int decimals,
                           const ByteUnits& units) {
  const uint64_t m = size < 0 ? 0 - static_cast<uint64_t>(size) : static_cast<uint64_t>(size);
  const double v = static_cast<double>(size);
  if (m < 1024) return FormatInteger(size, locale) + " " + units.byte;
  if (m < 1048576) return FormatNumber(8, decimals, v / 1024, locale) + " " + units.kilo;
  if (m < 1073741824) return FormatNumber(8, decimals, v / 1048576, locale) + " " + units.mega;
  return FormatNumber(8, decimals, v / 1073741824, locale) + " " + units.giga;
}

}  // namespace qvn
