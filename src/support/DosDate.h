#pragma once
// Date-times written as hexadecimal texts: the 32-bit DOS date-time as 8
// digits, and dates as "YYYYMMDD" in hexadecimal fields.
#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"

namespace qvn {

// 8 upper-case hexadecimal digits; "00000000" when the date cannot be a DOS date.
std::string DateTimeToDosHex(TDateTime value);
// Exactly 8 characters with a non-zero hexadecimal value that forms a valid
// DOS date-time: that date-time; everything else gives day 0.
TDateTime DosHexToDateTime(std::string_view text);
// Exactly 8 characters: year = hex of characters 1-4, month = 5-6, day = 7-8.
// Another length gives day 0; malformed digits or an invalid date give nullopt.
[[nodiscard]] std::optional<TDateTime> HexDateToDate(std::string_view text);

}  // namespace qvn
