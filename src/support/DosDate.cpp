#include "support/DosDate.h"

#include <cstdio>

#include "support/TextUtil.h"

namespace qvn {

std::string DateTimeToDosHex(TDateTime value) {
  const auto dos = DateTimeToDos(value);
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", dos ? static_cast<unsigned>(*dos) : 0u);
  return buf;
}

TDateTime DosHexToDateTime(std::string_view text) {
  if (text.size() != 8) return TDateTime{};
  const auto value = HexToInt(text);
  if (!value || *value == 0) return TDateTime{};
  return DosToDateTime(static_cast<uint32_t>(*value)).value_or(TDateTime{});
}

std::optional<TDateTime> HexDateToDate(std::string_view text) {
  if (text.size() != 8) return TDateTime{};
  const auto year = HexToInt(text.substr(0, 4));
  const auto month = HexToInt(text.substr(4, 2));
  const auto day = HexToInt(text.substr(6, 2));
  if (!year || !month || !day) return std::nullopt;
  return TryEncodeDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
}

}  // namespace qvn
