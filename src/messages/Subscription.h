#pragma once
// The rules of the e-mail subscription that need no session: the address as
// the user typed it (trimmed, checked, never a barred one), the recipient
// lock, the request the update server registers the address with, and what
// its answer means.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"

namespace qvn {

inline constexpr std::string_view kInvalidAddressText =
    "Die angegebene E-Mail-Adresse enthält fehlerhafte Zeichen.";
inline constexpr std::string_view kRecipientLockedText =
    "Zum Schutz vor Missbrauch der Benachrichtigungsfunktion ist eine Änderung der bestehenden "
    "Empfängeradresse erst nach 24 Stunden wieder zulässig. Vielen Dank für Ihr Verständnis.";
inline constexpr std::string_view kSubscriptionFailedText =
    "Die Anmeldung der E-Mail-Adresse beim Update-Service ist leider fehlgeschlagen. Bitte "
    "wiederholen Sie den Vorgang.";

// "Die E-Mail-Adresse '<address>' wurde beim Update-Service ... angemeldet. ..."
std::string SubscriptionConfirmedText(std::string_view address);

// Leading and trailing blanks and control characters removed.
std::string TrimAddress(std::string_view text);

// True when the (trimmed, non-empty) address may not be used: it fails the
// mail address syntax check or holds the barred text in any mix of case.
[[nodiscard]] bool AddressRefused(std::string_view address);

// True when the address is one of the mail account list (letter case ignored).
[[nodiscard]] bool IsMailAccount(const std::vector<std::string>& accounts, std::string_view address);

// The recipient may change only when the last accepted subscription lies a
// whole day or more away from now, in either direction of time.
[[nodiscard]] bool RecipientLocked(TDateTime lastSubscription, TDateTime now);

// The request below the server's base URL: sv=1, d1 = year - 2000, d2 month,
// d3 day, cv the check value over address + id, id the volume serial as 8
// lower-case hexadecimal digits, to the address (escaped only where a
// character would change the request's meaning).
std::string SubscriptionRequestPath(const DateParts& today, uint32_t volumeSerial,
                                    std::string_view address);

enum class SubscriptionAnswer {
  Registered,  // "#0": the server registered the address
  Ignored,     // another answer of two bytes: go on without a message
  Failed,      // no answer, or one of another length
};
SubscriptionAnswer ClassifySubscriptionAnswer(bool fetched, std::string_view body);

// A time of day typed as "H:MM" or "H:MM:SS" (one or two digits each); nullopt
// when it is not a valid time.
std::optional<TDateTime> ParseTimeOfDay(std::string_view text);

}  // namespace qvn
