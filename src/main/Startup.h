#pragma once
// Process start and the common set-up of the main window in every mode: run
// mode from the command line, data directory, e-mail notification list,
// installed products, write test, the service-state gate of the background
// check, settings, the "Client" value, the scheduling helper, the record
// store; and the clean-up when the main window goes. Also three small services
// other operations call: StartNotifier, RegisterScheduler, ShowAdminRightsMessage.
#include <cstdint>
#include <string>
#include <string_view>

#include "main/ClientSession.h"

namespace qvn {

inline constexpr std::string_view kApplicationTitle = "KALVORN Update Services";
// Name of the Run value that starts the scheduling helper at logon.
inline constexpr std::string_view kRunValueName = "KALVORN Update Services";
// Programs of the product family in the program folder.
inline constexpr std::string_view kNotifierProgram = "qvntmd";
inline constexpr std::string_view kSchedulerProgram = "qvntask";
inline constexpr std::string_view kServiceUpdaterProgram = "qvnupd";
// Created and deleted at once to learn whether the program folder is writable.
inline constexpr std::string_view kWriteTestFile = "qvnfwc.~";
inline constexpr std::string_view kPushmailFile = "pushmail.dat";
inline constexpr std::string_view kHistoryFile = "history.log";
// Beside the program: the maker's public keys that switch on signed mode.
inline constexpr std::string_view kTrustedKeysFile = "trusted-keys";
// In the data directory: the Issued time of the last signature accepted per path.
inline constexpr std::string_view kSignatureStateFile = "signatures.dat";
inline constexpr std::string_view kMessageListCopyName = "qvnm.dat";
inline constexpr std::string_view kRecordStoreName = "qvnm";
// The volume serial that marks the designated computer (restricted messages).
inline constexpr uint32_t kDesignatedVolumeSerial = 0x2B7E1516u;

inline constexpr std::string_view kAdminRightsText =
    "Zum Installieren von Updates müssen Sie über uneingeschränkte Administratorrechte auf "
    "diesem Computer verfügen.";

enum class RunMode {
  Interactive,  // main window shown
  Hidden,       // "/s": interactive set-up, window not shown
  Background,   // "/C" (any case): the background check
};

// Only the first argument counts: "/C" without regard to case is the
// background check, exactly "/s" the hidden start, anything else interactive.
RunMode RunModeFromArgument(std::string_view firstArgument);

enum class SetupOutcome {
  HandOver,  // the set-up ran to its end: hand over to the run mode
  Ended,     // the end was requested during the set-up (background: no products, maintenance)
};

// The main window's set-up in the given mode (font and painting excluded: the
// window does those). In the background mode it runs the service-state gate
// after the product test and may end early.
SetupOutcome RunMainWindowSetup(ClientSession& session, RunMode mode);

// Clean-up when the main window is destroyed: an interactive run deletes the
// message list copy and the cached message texts ("*.mtx" in the data
// directory) and closes the record store; a background run leaves them.
void DestroyMainWindow(ClientSession& session);

// Starts the notifier with the text as its whole parameter string.
void StartNotifier(ClientSession& session, const std::string& text);
// Keeps the scheduling helper registered in the Run value (when products are
// installed), and starts it with "/R" for the daily check when it does not run.
void RegisterScheduler(ClientSession& session);
// The administrator-rights message; nothing in the background mode.
void ShowAdminRightsMessage(ClientSession& session);

}  // namespace qvn
