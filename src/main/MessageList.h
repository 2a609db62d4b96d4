#pragma once
// The service message list: fetches the server's list file into the message
// list copy, decides for each message whether it concerns this computer and
// user, and then either fills the message list (interactive) or counts the
// new messages worth a notification and, with e-mail notification chosen,
// asks the server once per message to send an e-mail (background).
#include <string_view>

#include "main/ClientSession.h"

namespace qvn {

inline constexpr std::string_view kWelcomeTitle = "Herzlich Willkommen ...";
inline constexpr std::string_view kWelcomeText =
    "Hier können Sie alle Benachrichtigungen sowie wichtige Mitteilungen unseres Service-Teams "
    "abrufen. Wählen Sie zum Anzeigen einer Mitteilung oben in der Liste die gewünschte "
    "Nachricht aus.<p>Ihr KALVORN Service Team";

// Message states in the record store.
inline constexpr std::string_view kStateRead = "r";
inline constexpr std::string_view kStateDeleted = "d";

// The list file below the server's base URL for a language code.
std::string MessageListPath(std::string_view languageCode);

// Audience rule: 0 = everyone; 1 = users of the one particular product (its
// application ID is kept scrambled); every other value = nobody.
[[nodiscard]] bool MessageAudienceMatches(const ClientSession& session, int to);

// Rebuilds the message list (interactive) or the new message count
// (background). download: fetch the list file first; a failed fetch leaves an
// older copy in use. Message identifiers that would lead outside a folder are
// skipped like messages that do not concern this computer.
void RefreshMessages(ClientSession& session, bool download);

}  // namespace qvn
