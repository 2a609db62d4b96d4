#pragma once
// The options page on the session: filling its controls from the settings,
// and saving them: the address checks, the recipient lock, the e-mail
// subscription on the update server, the settings writes, the scheduling
// helper and the way back to the start page.
#include <string_view>

#include "messages/OptionsModel.h"

namespace qvn {

class ClientSession;

// The maker's online documentation, opened by "Online-Dokumentation".
inline constexpr std::string_view kOnlineDocumentationUrl =
    "https://www.kalvorn.de/services/updateservices/";

// The controls as the current settings say.
OptionsControls OptionsControlsOf(const ClientSession& session);
// Shows them on the page (each time the page opens).
void FillOptionsPage(ClientSession& session);

// "Einstellungen speichern" with the controls as the user left them. True when
// the settings were written (the start page then shows); false when the save
// stopped with a message and the options page stays, or a save was running.
bool hlSaveptionsClick(ClientSession& session, const OptionsControls& controls);

// "Online-Dokumentation": the maker's documentation in the user's browser.
void hlOnlineDocClick(ClientSession& session);

}  // namespace qvn
