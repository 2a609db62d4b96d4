#include "messages/Subscription.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "support/SubscriptionCheck.h"
#include "base/CaseFold.h"
#include "base/TextCodec.h"
#include "support/TextUtil.h"
#include "support/UrlEncode.h"
#include "support/crypts.h"

namespace qvn {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

// 1 or 2 decimal digits at most `limit`.
std::optional<int> TimeField(std::string_view digits, int limit) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string SubscriptionConfirmedText(std::string_view address) {
  return "Die E-Mail-Adresse '" + std::string(address) +
         "' wurde beim Update-Service für den Empfang von Benachrichtigungen angemeldet. Sie "
         "erhalten in Kürze eine automatische Bestätigung per E-Mail, um den Service zu "
         "aktivieren.";
}

std::string TrimAddress(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool AddressRefused(std::string_view address) {
  if (!IsValidMailAddress(address)) return true;
  return LowerAscii(address).find(Unscramble(kBarredMailConstant)) != std::string::npos;
}

bool IsMailAccount(const std::vector<std::string>& accounts, std::string_view address) {
  for (const std::string& account : accounts) {
    if (SameTextNoCase(account, address)) return true;
  }
  return false;
}

bool RecipientLocked(TDateTime lastSubscription, TDateTime now) {
  // The whole number of days between the two moments is 0.
  return std::trunc(now.value - lastSubscription.value) == 0.0;
}

std::string SubscriptionRequestPath(const DateParts& today, uint32_t volumeSerial,
                                    std::string_view address) {
  char id[9];
  std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(volumeSerial));
  const std::string cv =
      SubscriptionCheckValue(today.year, today.month, today.day, std::string(address) + id);
  return "alerts/createsubscr.php?sv=1&d1=" + std::to_string(today.year - 2000) +
         "&d2=" + std::to_string(today.month) + "&d3=" + std::to_string(today.day) + "&cv=" + cv +
         "&id=" + id + "&to=" + EncodeQueryValue(address);
}

SubscriptionAnswer ClassifySubscriptionAnswer(bool fetched, std::string_view body) {
  if (!fetched || body.size() != 2) return SubscriptionAnswer::Failed;
  return body == "#0" ? SubscriptionAnswer::Registered : SubscriptionAnswer::Ignored;
}

std::optional<TDateTime> ParseTimeOfDay(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  const auto hour = TimeField(text.substr(0, first), 23);
  const auto minute = TimeField(text.substr(first + 1, second - first - 1), 59);
  std::optional<int> secondValue = 0;
  if (second != std::string_view::npos) secondValue = TimeField(text.substr(second + 1), 59);
  if (!hour || !minute || !secondValue) return std::nullopt;
  return TryEncodeTime(*hour, *minute, *secondValue);
}

}  // namespace qvn
