#pragma once
// Numbers as the user reads them: thousands separator and decimal separator
// of a locale. The process's C locale plays no part.
#include <cstdint>
#include <string>

#include "platform/Locale.h"

namespace qvn {

// The integer with thousands separators and no decimals ("1.234.567").
std::string FormatInteger(int64_t value, const platform::Locale& locale = platform::UserLocale());
// The value with thousands separators and the given number of decimals
// (0..18), rounded half away from zero; width is a minimum that the result
// never shows (it is left-trimmed). A value that is not finite or a bad
// decimals count gives an empty text.
std::string FormatNumber(int width, int decimals, double value,
                         const platform::Locale& locale = platform::UserLocale());

struct ByteUnits {
  std::string byte = "Byte";
  std::string kilo = "KB";
  std::string mega = "MB";
  std::string giga = "GB";
};

// 512 -> "512 Byte", 1536 -> "1,50 KB", 5242880 -> "5,00 MB" (German locale).
std::string FormatByteSize(int64_t size, const platform::Locale& locale = platform::UserLocale(),
                           int decimals = 2, const ByteUnits& units = {});

}  // namespace qvn
