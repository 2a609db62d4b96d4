#pragma once
// The state of the update service itself, asked once per start: is it closed
// for maintenance ("Info"/"ServiceDisabled" of the server's client.ini), and
// are newer versions of the program's own modules listed ("Modules": module
// file name = the "FileVersion" text it must have)? Outdated modules are
// downloaded as ZIP packages into the client update directory, where the
// service updater takes them from.
#include <string_view>

#include "main/ClientSession.h"

namespace qvn {

inline constexpr std::string_view kClientIniName = "client.ini";
inline constexpr std::string_view kNewVersionText =
    "Es steht eine neue Version des Update Services zur Verfügung. Das Update-System wird jetzt "
    "automatisch aktualisiert und anschließend neu gestartet.";
inline constexpr std::string_view kInstallingModulesText = "Aktualisierungen werden installiert...";
inline constexpr std::string_view kModuleDownloadFailedPrefix = "Fehler beim Download: ";

// Remembers (in the data directory) which modules, at which versions, were
// last handed over to the service updater.
inline constexpr std::string_view kHandOverRecordName = "serviceupdate.dat";

// Sets session.serviceDisabled and session.outdatedModules. True when at
// least one module is outdated, every package is stored complete in the
// client update directory and the program folder is writable; the
// interactive caller then starts the service updater and closes. In the
// background mode only the maintenance flag is read and nothing is shown.
// Module names that would lead outside the program folder fail like a
// failed download. When exactly the modules and versions of the last
// hand-over are outdated again, the updater could not bring them up to date:
// the start goes on normally (false, no notice, nothing fetched), so that a
// server whose version never matches its package cannot make every start
// hand over again.
[[nodiscard]] bool CheckServiceState(ClientSession& session);

// Records the outdated modules as handed over and starts the service updater
// with the client update directory as its parameter. False (and nothing
// started) when the record cannot be written or the updater not started.
[[nodiscard]] bool StartServiceUpdater(ClientSession& session);

}  // namespace qvn
