#include "main/UpdateInstall.h"

#include <algorithm>
#include <vector>

#include "main/ClientSession.h"
#include "main/History.h"
#include "main/InstallationFingerprint.h"
#include "main/SafeName.h"
#include "main/Startup.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateDownload.h"
#include "platform/Locale.h"
#include "support/Crc32.h"
#include "support/DosDate.h"
#include "support/FileUtil.h"
#include "support/Foundation.h"
#include "support/ProcessUtil.h"
#include "base/TextCodec.h"
#include "support/UrlEncode.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace qvn {

namespace {

constexpr std::string_view kBlockedText =
    "Ein oder mehrere Produktupdates können zur Zeit nicht installiert werden, da die betroffenen "
    "Host-Anwendungen noch aktiv sind und vor der Installation erst geschlossen werden müssen:"
    "\r\n\r\n";
constexpr std::string_view kExtractFailedText =
    "Beim Installieren einer Updatekomponente ist ein Fehler aufgetreten:\r\n";

// The first title (in module order) of an update whose target file is held
// by a running program; empty when none is.
std::string FirstBlockedTitle(const ClientSession& session, const UpdateWorkingState& state) {
  if (!session.services.fileInUse) return {};
  for (const NeededModule& module : state.modules) {
    const SelectedUpdate& update = state.selected[module.selection];
    if (update.installFolder.empty() || !IsSafeLocalName(module.name)) continue;
    if (session.services.fileInUse(update.installFolder + module.name)) return update.title;
  }
  return {};
}

// Extracts one package; the number of members extracted completely and
// correctly, 0 after an archive-level error.
int ExtractPackage(ClientSession& session, const SelectedUpdate& update, const std::string& module) {
  if (update.installFolder.empty()) return 0;  // never extract relative to the working folder
  TZipExtractor& zip = session.zip;
  zip.ZipName = UpdateCacheFolder(session, update.applicationId, update.updateId) + module + ".upd";
  zip.Password = PackagePassword(update.applicationId, update.updateId);
  zip.DestDir = update.installFolder;
  zip.DoAll = true;
  zip.OverwriteMode = TOverwriteMode::Always;
  zip.OnProcessMessages = [&session] { session.ui.Pump(); };
  try {
    return zip.Extract();
  } catch (const EZipError&) {
    // A damaged or unreadable package ends the installation like a member
    // that could not be extracted.
    return 0;
  }
}

// False when the operation ended (failure or cancel).
bool ExtractAll(ClientSession& session, const UpdateWorkingState& state) {
  ClientUi& ui = session.ui;
  const long long maximum = std::max<long long>(1, static_cast<long long>(state.modules.size()));
  ui.SetProgress(0, maximum);
  for (std::size_t i = 0; i < state.modules.size(); ++i) {
    const NeededModule& module = state.modules[i];
    const SelectedUpdate& update = state.selected[module.selection];
    ShowStatus(session, "Update für " + update.title + " wird installiert");
    if (ExtractPackage(session, update, module.name) != 1) {
      FinishOperation(session, std::string(kExtractFailedText) + update.title + "\r\n" + module.name,
                      true);
      return false;
    }
    if (ui.CancelRequested()) break;
    ui.SetProgress(static_cast<long long>(i) + 1, maximum);
  }
  if (ui.CancelRequested()) {
    AbortOperation(session);
    return false;
  }
  return true;
}

std::string ModuleText(const UpdateWorkingState& state, std::size_t selection) {
  std::string text;
  for (const NeededModule& module : state.modules) {
    if (module.selection == selection) text += module.name + ";";
  }
  return text;
}

std::string FingerprintText(const std::string& installFolder) {
  if (installFolder.empty()) return InstallationFingerprintText(0);
  try {
    return InstallationFingerprint(installFolder);
  } catch (const ECrcOpenError&) {
    return {};  // unknown: no fingerprint to compare with later
  }
}

void RecordUpdate(ClientSession& session, const UpdateWorkingState& state, std::size_t k,
                  HistoryLines& history, const std::string& today) {
  const SelectedUpdate& update = state.selected[k];
  (void)session.core.WriteString(update.applicationId, setting::kUpdateID, update.updateId);
  (void)DeleteTree(session.cacheDir + update.applicationId, true);
  AddHistoryLine(history.lines,
                 HistoryLine(update.applicationId, update.updateId, update.title, today));
  (void)session.core.WriteString(update.applicationId, setting::kLayoutID,
                                 FingerprintText(update.installFolder));

  const std::string logLine = LogLine(update.title, update.updateId, DateTimeToDosHex(Now()),
                                      update.description, update.link, ModuleText(state, k));
  (void)EnsureDirectory(session.logsDir + update.applicationId);
  (void)WriteFileBytes(LogFilePath(session, update.applicationId, update.updateId),
                       Utf8ToCp1252(logLine));

  const std::string local =
      session.services.updateIdLocal ? session.services.updateIdLocal(update.applicationId) : "";
  (void)session.web.WebUrlReachable(session.places.serverUrl + "ok.php?v=" +
                                    EncodeQueryValue(update.updateId + local));

  // The program to start must lie inside the install folder (a sub-folder of
  // it included).
  if (!update.execAfterInstall.empty() && !update.installFolder.empty() &&
      session.services.shellOpen) {
    if (const auto program = PathInInstallFolder(update.installFolder, update.execAfterInstall)) {
      (void)session.services.shellOpen(*program, "");
    }
  }
}

void ShowSuccess(ClientSession& session) {
  ClientUi& ui = session.ui;
  ui.SetProgress(100, 100);
  ui.Pump();
  ui.ShowStatus("Die ausgewählten Produktupdates\rwurden erfolgreich installiert.");
  SetCancelButton(session, "OK", 1);
  ui.PlaySound("WAVE_NOTIFY");
  ui.Pump();
  WaitProcessing(500, [&ui] { ui.Pump(); });
  ui.FadeOutGauge();
}

}  // namespace

std::string PackagePassword(std::string_view applicationId, std::string_view updateId) {
  return Utf8ToCp1252(std::string(applicationId) + std::string(updateId));
}

void InstallDownloadedUpdates(ClientSession& session, UpdateWorkingState& state) {
  ClientUi& ui = session.ui;
  ShowStatus(session, "Die Installation wird vorbereitet");
  ui.SetProgress(0, 100);

  if (!session.appFolderWritable) {
    ShowAdminRightsMessage(session);
    FinishOperation(session, "", true);
    return;
  }
  if (const std::string blocked = FirstBlockedTitle(session, state); !blocked.empty()) {
    FinishOperation(session, std::string(kBlockedText) + blocked, true);
    return;
  }
  if (!ExtractAll(session, state)) return;

  // Recording is not interrupted by a cancel request.
  HistoryLines history = LoadHistory(session);
  const std::string today = platform::FormatDateTime(session.locale.ShortDateFormat(), Now());
  for (std::size_t k = 0; k < state.selected.size(); ++k) RecordUpdate(session, state, k, history, today);
  (void)SaveHistory(session, history);
  FinishOperation(session, "", false);
  ShowSuccess(session);
}

}  // namespace qvn
