#pragma once
// What the interactive start decides once the window has been shown: the
// service-state check, then either the service updater and close, or the
// maintenance message and close, or the page buttons for normal work.
#include <string_view>

#include "main/ClientSession.h"

namespace qvn {

inline constexpr std::string_view kMaintenanceText =
    "Der KALVORN Update Service ist wegen Wartungsarbeiten am Update-System zur Zeit leider nicht "
    "verfügbar.\r\n\r\nBitte wiederholen Sie den Vorgang später.";
inline constexpr std::string_view kNoProductsText =
    "Es konnten keine updateberechtigten Produkte auf diesem Computer ermittelt werden. Bitte "
    "überprüfen Sie, ob alle Produkte installiert und aktiviert wurden.";

// The user's mail accounts: each sub-key name below this key is an address.
inline constexpr std::string_view kMailAccountsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\UnreadMail";

// The core's part of preparing the main window after the common set-up (also
// under a hidden start): page buttons disabled until the start-up tick, the
// no-products text, the mail account list as the e-mail box's choices, and
// the start page (the first, silent page switch).
void RunInteractiveSetup(ClientSession& session);

// Whether the window shows when the event loop starts (not under "/s").
[[nodiscard]] bool ShowWindowAtStart(const ClientSession& session);

// The window was shown: true exactly on the first show, when the window
// starts its one-shot start-up timer (250 ms).
[[nodiscard]] bool FormShow(ClientSession& session);

enum class StartupTickOutcome {
  Work,            // page buttons enabled when products exist and the service is open
  UpdaterStarted,  // newer modules downloaded: the service updater runs, the window closes
  Maintenance,     // the service is closed for maintenance: message shown, the window closes
  AlreadyRan,      // a later tick: nothing happens
};

// The first (and only) tick of the start-up timer.
StartupTickOutcome RunStartupTick(ClientSession& session);

}  // namespace qvn
