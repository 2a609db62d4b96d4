#include "main/UpdateCatalog.h"

#include <filesystem>
#include <system_error>

#include "main/CatalogFetches.h"
#include "main/ClientSession.h"
#include "main/History.h"
#include "main/InstallationFingerprint.h"
#include "main/SafeName.h"
#include "platform/Locale.h"
#include "support/Crc32.h"
#include "support/DosDate.h"
#include "support/FileUtil.h"
#include "support/Foundation.h"
#include "support/IniFile.h"
#include "support/NumberText.h"
#include "base/TextCodec.h"
#include "support/TextUtil.h"

namespace qvn {

namespace {

constexpr std::string_view kServerErrorText =
    "Beim Kontaktieren des Update-Servers ist ein Fehler aufgetreten. Bitte wiederholen Sie den "
    "Vorgang später.";

// Whether the recorded installation no longer matches the product's program
// files, so that its installed update is offered again.
bool InstallationChanged(const ClientSession& session, const std::string& applicationId) {
  const std::string layoutId = session.core.ReadString(applicationId, setting::kLayoutID, "");
  if (layoutId.empty()) return false;
  const std::string installPath = session.core.ReadString(applicationId, setting::kInstallPath, "");
  try {
    // An empty path names no folder: its fingerprint is that of an empty one.
    return layoutId != (installPath.empty() ? InstallationFingerprintText(0)
                                            : InstallationFingerprint(installPath));
  } catch (const ECrcOpenError&) {
    return true;  // a program file that cannot be read is no proof of an unchanged installation
  }
}

// The loop over the installed products: counts the available updates, lists
// them and caches their descriptions. True when a description could not be
// fetched or stored (the loop then stopped there).
//
// The files come from CatalogFetches, several at a time; each step takes its
// file where it would have fetched it, so the steps run as they would with one
// fetch after the other. A cancel request ends the loop like a failed
// description, without the message. The fetches still running end with the loop.
bool ListAvailableUpdates(ClientSession& session) {
  ClientUi& ui = session.ui;
  const bool interactive = !session.backgroundMode;
  ui.ClearCancelRequest();
  CatalogFetches fetches(session);
  bool error = false;
  bool cancelled = false;
  for (std::size_t index = 0; index < session.installedProducts.size(); ++index) {
    if (ui.CancelRequested()) break;
    const std::string& applicationId = session.installedProducts[index];
    std::string layout;
    const CatalogFetches::Result got = fetches.Layout(index, layout);
    if (got == CatalogFetches::Result::Cancelled) break;
    if (got != CatalogFetches::Result::Fetched) continue;
    if (layout.size() != 8) continue;
    // The update ID names the update's cache folder: one that could lead
    // outside it is no usable update information.
    const std::string updateId = Cp1252ToUtf8(layout);
    if (!IsSafeLocalName(updateId)) continue;

    bool available = session.core.ReadString(applicationId, setting::kUpdateID, "") != updateId;
    if (!available) available = InstallationChanged(session, applicationId);
    if (!available) continue;

    ++session.updateCount;
    if (!interactive && !session.settings.preDownload) continue;

    (void)EnsureDirectory(UpdateCacheFolder(session, applicationId, updateId));
    const std::string iniPath = UpdateIniPath(session, applicationId, updateId);
    std::error_code ec;
    if (!std::filesystem::exists(iniPath, ec)) {
      const CatalogFetches::Result description = fetches.Description(index, updateId, iniPath);
      cancelled = description == CatalogFetches::Result::Cancelled;
      if (description == CatalogFetches::Result::Failed) error = true;
      // A description that could not be stored in the cache (folder not
      // writable, disk full) counts as not fetched: without it the update
      // would be listed without its texts and later recorded as installed
      // with none of its modules.
      if (!error && !cancelled && !std::filesystem::is_regular_file(iniPath, ec)) error = true;
    }
    if (cancelled || error) break;
    session.updates.push_back(ReadUpdateEntry(IniFile::Load(iniPath), applicationId, updateId,
                                              session.languageCode, session.locale));
    if (interactive) {
      ui.ShowUpdateRows(session.updates);
      lvUpdatesChange(session);
    }
  }
  return error;
}

int CheckedRows(const ClientSession& session) {
  int count = 0;
  for (const UpdateEntry& row : session.updates) count += row.selected ? 1 : 0;
  return count;
}

}  // namespace

std::string ProductServerFolder(std::string_view applicationId) {
  return RemoveChars(applicationId, "{}");
}

std::string UpdateCacheFolder(const ClientSession& session, std::string_view applicationId,
                              std::string_view updateId) {
  return session.cacheDir + std::string(applicationId) + "/" + std::string(updateId) + "/";
}

std::string UpdateIniPath(const ClientSession& session, std::string_view applicationId,
                          std::string_view updateId) {
  return UpdateCacheFolder(session, applicationId, updateId) + "update.ini";
}

std::string ReleaseDateText(std::string_view dateValue, const platform::Locale& locale) {
  const TDateTime date = HexDateToDate(dateValue).value_or(TDateTime{});
  return platform::FormatDateTime(locale.ShortDateFormat(), date);
}

UpdateEntry ReadUpdateEntry(const IniFile& ini, std::string_view applicationId,
                            std::string_view updateId, std::string_view languageCode,
                            const platform::Locale& locale) {
  const std::string language(languageCode);
  UpdateEntry entry;
  entry.selected = true;
  entry.title = "KALVORN® " + ini.ReadText("Info", "Title");
  entry.releaseDateText = ReleaseDateText(ini.ReadText("Info", "Date"), locale);
  entry.applicationId = applicationId;
  entry.updateId = updateId;
  entry.description = ini.ReadText("Info", "Description_" + language);
  entry.link = ini.ReadText("Info", "Link_" + language);
  entry.sizeText = FormatByteSize(ini.ReadInteger("Info", "SizeTotal", 0), locale);
  return entry;
}

void RefreshUpdateCatalog(ClientSession& session) {
  const bool interactive = !session.backgroundMode;
  ClientUi& ui = session.ui;

  session.updateCount = 0;
  session.updates.clear();
  if (interactive) {
    ui.SetWaitCursor(true);
    ui.ShowUpdateRows(session.updates);
    ui.SetButtonEnabled(Button::Install, false);
  }

  const bool error = ListAvailableUpdates(session);

  if (interactive) {
    if (error) ui.ShowMessageBox(std::string(kServerErrorText));
    LoadHistoryView(session);
    ui.SetWaitCursor(false);
  }
  ui.SetCounter(Counter::NewUpdates, session.updateCount);
  ui.SetCounter(Counter::SelectedUpdates, session.updateCount);
}

void lvUpdatesChange(ClientSession& session) {
  const int checked = CheckedRows(session);
  session.ui.SetCounter(Counter::SelectedUpdates, checked);
  session.ui.SetButtonEnabled(Button::Install, checked > 0);
}

void SetUpdateChecked(ClientSession& session, std::size_t row, bool checked) {
  if (row >= session.updates.size()) return;
  session.updates[row].selected = checked;
  lvUpdatesChange(session);
}

void lvUpdatesDblClick(ClientSession& session, std::optional<std::size_t> selectedRow) {
  if (!selectedRow || *selectedRow >= session.updates.size()) return;
  const UpdateEntry& row = session.updates[*selectedRow];
  session.ui.ShowUpdateDetail(row.title, row.updateId, row.link, row.description,
                              "Downloadgröße: " + row.sizeText);
}

}  // namespace qvn
