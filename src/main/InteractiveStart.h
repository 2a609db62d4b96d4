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

enum class StartupTickOutcome {
  Work,            // page buttons enabled when products exist and the service is open
  UpdaterStarted,  // newer modules downloaded: the service updater runs, the window closes
  Maintenance,     // the service is closed for maintenance: message shown, the window closes
};

// The first (and only) tick of the start-up timer.
StartupTickOutcome RunStartupTick(ClientSession& session);

}  // namespace qvn
