#pragma once
// The second phase of the installation operation (interactive only): the
// write test, the running-program test, extraction of every needed package
// into its product's folder, recording of each installed update (settings,
// cache removal, history, log file, report to the server, the program to
// start afterwards) and the success notice.
#include <string>
#include <string_view>

#include "main/UpdateWorkingState.h"

namespace qvn {

class ClientSession;

// Runs phase 2 on the working state of phase 1; ends through FinishOperation.
void InstallDownloadedUpdates(ClientSession& session, UpdateWorkingState& state);

// The 46-character password of an update's packages: application ID + update ID,
// as Windows-1252 bytes.
std::string PackagePassword(std::string_view applicationId, std::string_view updateId);

}  // namespace qvn
