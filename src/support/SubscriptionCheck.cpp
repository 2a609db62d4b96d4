#include "support/SubscriptionCheck.h"

#include <cstdint>
#include <cstdio>

#include "base/TextCodec.h"

namespace qvn {

std::string SubscriptionCheckValue(int year, int month, int day, std::string_view addressAndId,
                                   int offset) {
  std::uint32_t sum = static_cast<std::uint32_t>(month * 100 + year + day + offset);
  const std::u16string units = Utf8ToUtf16(addressAndId);
  for (std::size_t i = 0; i < units.size(); ++i) {
    sum += static_cast<std::uint32_t>(i + 1) * static_cast<std::uint32_t>(units[i]);
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(sum));
  return text;
}

}  // namespace qvn
