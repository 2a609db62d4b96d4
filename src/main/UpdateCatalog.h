#pragma once
// The update catalog: which of the installed products the update server has a
// not yet installed update for, listed as UpdateEntry rows (all checked) in
// the session. In the background check it only counts, and lists as well when
// PreDownload is on.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "main/ClientUi.h"

namespace qvn {

class ClientSession;
class IniFile;
namespace platform {
class Locale;
}

// "{ABC...}" -> "ABC...": the product's folder on the update server.
std::string ProductServerFolder(std::string_view applicationId);
// The update's cache folder: cache directory + application ID + "/" + update ID + "/".
std::string UpdateCacheFolder(const ClientSession& session, std::string_view applicationId,
                              std::string_view updateId);
// The cached description of the update: its cache folder + "update.ini".
std::string UpdateIniPath(const ClientSession& session, std::string_view applicationId,
                          std::string_view updateId);

// The short-date text of an update.ini "Date" value (8 hexadecimal digits:
// year 4, month 2, day 2). Another length, malformed digits or an impossible
// date all show day 0 (30.12.1899 in a German format).
std::string ReleaseDateText(std::string_view dateValue, const platform::Locale& locale);

// One row from a parsed update.ini, checked.
UpdateEntry ReadUpdateEntry(const IniFile& ini, std::string_view applicationId,
                            std::string_view updateId, std::string_view languageCode,
                            const platform::Locale& locale);

// Fetches each product's layout.dat, decides which updates are available,
// caches their update.ini, fills session.updates and the counters; in the
// interactive mode also rebuilds the history view and reports a failed fetch.
void RefreshUpdateCatalog(ClientSession& session);

// The state of a row changed: counts the checked rows into the "selected"
// counter and enables the install button exactly when there is one.
void lvUpdatesChange(ClientSession& session);
// Checks or unchecks one row (the user's click) and reports the change.
void SetUpdateChecked(ClientSession& session, std::size_t row, bool checked);
// Opens the detail window of the selected row; nothing without a selection.
void lvUpdatesDblClick(ClientSession& session, std::optional<std::size_t> selectedRow);

}  // namespace qvn
