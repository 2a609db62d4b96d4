#pragma once
// The installation operation, its frame and its first phase: for every
// checked update work out the needed modules, fetch each package into the
// update's cache folder and verify it against the update's "Signature". The
// second phase (UpdateInstall.h) runs only when every update passed.
//
// In the background check the same operation only downloads and verifies the
// listed updates, silently; the verified packages stay in the cache.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "main/UpdateWorkingState.h"

namespace qvn {

class ClientSession;

// The install button ("Ausgewählte Updates installieren"), and the background
// pre-download when session.backgroundMode is set.
void InstallSelectedUpdates(ClientSession& session);

// Progress page status: text + "..." and one pump; nothing in the background.
void ShowStatus(ClientSession& session, std::string_view text);
// The common end of the operation: shows a non-empty message (not in the
// background), then the start page when backToStart (not in the background).
void FinishOperation(ClientSession& session, std::string_view message, bool backToStart);
// The progress page's button: caption and tag (0 cancels, 1 returns to the start page).
void SetCancelButton(ClientSession& session, const std::string& caption, int tag);
// Its click: with tag 1 back to the start page, otherwise the cancel request.
void btCancelUpdateClick(ClientSession& session);
// FinishOperation("Der Updatevorgang wurde abgebrochen.", true).
void AbortOperation(ClientSession& session);

// The gauge position for a download report: (done + progress) * 100 / total
// in 64-bit integers, at most 100. A total of 0 (no "FileSize" values) shows
// the package's own share, progress * 100 / packageMax (0 when that is 0 too).
long long GaugePercent(std::uint64_t bytesDone, std::uint64_t bytesTotal, std::uint64_t progress,
                       std::uint64_t packageMax);

// A file named by an update relative to the product's install folder
// ("alpha.dll", "plugins\beta.dll", "bin/tool.exe"): installFolder + the name
// with "/" between its pieces. Nothing when a piece could lead outside the
// folder (empty, ".", "..", a drive, control characters).
std::optional<std::string> PathInInstallFolder(std::string_view installFolder,
                                               std::string_view relativeName);

// Name of the checksum error report on the desktop for the module at position
// module of the update in list row row: "Update Service Error 2-1.txt".
std::string ChecksumErrorReportName(std::size_t row, std::size_t module);

}  // namespace qvn
