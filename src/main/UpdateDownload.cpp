#include "main/UpdateDownload.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "main/ChecksumErrorReport.h"
#include "main/ClientSession.h"
#include "main/Navigation.h"
#include "main/SafeName.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateInstall.h"
#include "support/Crc32.h"
#include "support/FileUtil.h"
#include "support/Foundation.h"
#include "support/IniFile.h"
#include "support/PathUtil.h"
#include "support/ProcessUtil.h"
#include "support/UrlMonDownload.h"

namespace qvn {

namespace {

constexpr std::string_view kAbortedText = "Der Updatevorgang wurde abgebrochen.";

// The checksum text of a file; nothing when it exists but cannot be read.
std::optional<std::string> ChecksumOf(const std::string& path) {
  try {
    return FileCrcText(path);
  } catch (const ECrcOpenError&) {
    return std::nullopt;
  }
}

uint64_t FileSizeValue(const IniFile& ini, const std::string& module) {
  return static_cast<uint64_t>(std::max<int32_t>(0, ini.ReadInteger("FileSize", module, 0)));
}

// Installs the progress handler of the download component for the length of
// phase 1 and puts the earlier one back afterwards.
class ProgressHandlerScope {
 public:
  ProgressHandlerScope(ClientSession& session, UpdateWorkingState& state)
      : umd_(session.umd), saved_(std::move(session.umd.OnProgress)) {
    if (session.backgroundMode) {
      umd_.OnProgress = nullptr;
      return;
    }
    umd_.OnProgress = [&session, &state](TUrlMonDownload&, std::uint32_t progress,
                                         std::uint32_t max, std::uint32_t, bool& cancel) {
      session.ui.SetProgress(GaugePercent(state.bytesDone, state.bytesTotal, progress, max), 100);
      session.ui.Pump();
      cancel = session.ui.CancelRequested();
    };
  }
  ~ProgressHandlerScope() { umd_.OnProgress = std::move(saved_); }
  ProgressHandlerScope(const ProgressHandlerScope&) = delete;
  ProgressHandlerScope& operator=(const ProgressHandlerScope&) = delete;

 private:
  TUrlMonDownload& umd_;
  TUrlMonDownload::TUrlMonDownloadProgress saved_;
};

class PhaseOne {
 public:
  // The rows are taken as they are now: the window stays responsive while
  // the phase runs, and nothing it does may change the list being worked on.
  PhaseOne(ClientSession& session, UpdateWorkingState& state)
      : s_(session), state_(state), rows_(session.updates), interactive_(!session.backgroundMode) {}

  void Run() {
    ProgressHandlerScope progress(s_, state_);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (!rows_[row].selected) continue;
      HandleUpdate(row);
      if (s_.ui.CancelRequested()) break;
    }
  }

 private:
  void HandleUpdate(std::size_t row) {
    const UpdateEntry& entry = rows_[row];
    SelectedUpdate update;
    update.title = entry.title;
    update.applicationId = entry.applicationId;
    update.updateId = entry.updateId;
    update.description = entry.description;
    update.link = entry.link;
    update.rowIndex = row;
    update.installFolder =
        IncludeSingleBackslash(s_.core.ReadString(entry.applicationId, setting::kInstallPath, ""));
    const std::size_t selection = state_.selected.size();
    state_.selected.push_back(update);
    SelectedUpdate& current = state_.selected.back();

    ShowStatus(s_, "Updates für " + current.title + "\rwerden heruntergeladen");
    if (interactive_) s_.ui.SetProgress(0, 100);

    const IniFile ini = IniFile::Load(UpdateIniPath(s_, current.applicationId, current.updateId));
    current.execAfterInstall = ini.ReadText("Info", "ExecAfterInstall");
    CollectNeededModules(ini, current, selection);

    state_.bytesDone = 0;
    state_.bytesTotal = 0;
    for (const std::string& module : current.modules) state_.bytesTotal += FileSizeValue(ini, module);

    for (std::size_t m = 0; m < current.modules.size(); ++m) {
      if (!HandleModule(ini, current, m)) break;
    }
  }

  void AddNeeded(SelectedUpdate& update, std::size_t selection, const std::string& module) {
    state_.modules.push_back({module, selection});
    update.modules.push_back(module);
  }

  void CollectNeededModules(const IniFile& ini, SelectedUpdate& update, std::size_t selection) {
    // A module name that would lead outside the install folder is always
    // needed, and fails unfetched. Files in sub-folders are compared like the
    // others. Installed files are looked at only below a known install
    // folder; without one every file counts as missing.
    const bool folderKnown = !update.installFolder.empty();
    for (const std::string& module : ini.KeyNames("BuildLayout")) {
      const std::optional<std::string> installed = PathInInstallFolder(update.installFolder, module);
      if (!installed) {
        AddNeeded(update, selection, module);
        continue;
      }
      std::string version;
      if (folderKnown && s_.services.fileVersionText) {
        version = s_.services.fileVersionText(*installed);
      }
      if (version != ini.ReadText("BuildLayout", module)) AddNeeded(update, selection, module);
    }
    for (const std::string& module : ini.KeyNames("BinaryLayout")) {
      const std::optional<std::string> installed = PathInInstallFolder(update.installFolder, module);
      if (!installed) {
        AddNeeded(update, selection, module);
        continue;
      }
      std::optional<std::string> crc = "00000000";
      if (folderKnown) crc = ChecksumOf(*installed);
      // An installed file that cannot be read cannot be shown to be current.
      if (!crc || *crc != ini.ReadText("BinaryLayout", module)) AddNeeded(update, selection, module);
    }
  }

  // False when the module loop ends here.
  bool HandleModule(const IniFile& ini, const SelectedUpdate& update, std::size_t m) {
    const std::string& module = update.modules[m];
    bool failed = false;
    std::string packagePath;

    // The package of a needed module lies directly in the update's cache
    // folder: a name with folder parts has no place there and fails unfetched.
    if (!IsSafeLocalName(module)) {
      Fail("Download fehlgeschlagen: " + module);
      failed = true;
    } else {
      packagePath = UpdateCacheFolder(s_, update.applicationId, update.updateId) + module + ".upd";
      if (!FileExists(packagePath)) {
        s_.umd.URL = s_.places.serverUrl + ProductServerFolder(update.applicationId) + "/" +
                     update.updateId + "_" + module + ".upd";
        s_.umd.Filename = packagePath;
        if (!s_.umd.Download()) {
          Fail("Download fehlgeschlagen: " + module);
          failed = true;
        }
      }
    }
    state_.bytesDone += FileSizeValue(ini, module);

    if (!failed) {
      const std::string expected = ini.ReadText("Signature", module);
      // A package that cannot be opened for checksumming fails like a wrong one.
      const std::optional<std::string> received = ChecksumOf(packagePath);
      if (!received || *received != expected) {
        failed = true;
        ReportChecksumError(update, m, packagePath, expected, received.value_or(""));
      }
    }
    if (!failed) {
      // The package's SHA-256, when the update gives one (always in signed
      // mode), fails the same way; the report then shows the SHA-256 texts.
      const std::string expected = ini.ReadText("SHA256", module);
      std::string received;
      if (!s_.metadataTrust.PackageAccepted(expected, packagePath, &received)) {
        failed = true;
        ReportChecksumError(update, m, packagePath, expected, received);
      }
    }

    if (s_.ui.CancelRequested()) {
      if (!packagePath.empty()) (void)RemoveFile(packagePath);
      return false;
    }
    if (failed) {
      if (!packagePath.empty()) (void)RemoveFile(packagePath);
      if (interactive_) {
        s_.ui.ShowMessageBox("Beim Herunterladen der Update-Komponenten für\r\n" + update.title +
                             " ist ein Fehler aufgetreten:\r\n\r\n" + state_.failureText);
      }
      return false;
    }
    s_.ui.Pump();
    return true;
  }

  void ReportChecksumError(const SelectedUpdate& update, std::size_t m, const std::string& packagePath,
                           const std::string& expected, const std::string& received) {
    const std::string& module = update.modules[m];
    Fail("Modulsignatur fehlerhaft: " + module);
    (void)WriteChecksumErrorReport(
        s_.places.desktopFolder, ChecksumErrorReportName(update.rowIndex, m),
        {update.title, update.applicationId, update.updateId, module, packagePath, expected, received});
  }

  void Fail(std::string text) {
    state_.allOk = false;
    state_.failureText = std::move(text);
  }

  ClientSession& s_;
  UpdateWorkingState& state_;
  const std::vector<UpdateEntry> rows_;
  const bool interactive_;
};

}  // namespace

void ShowStatus(ClientSession& session, std::string_view text) {
  if (session.backgroundMode) return;
  session.ui.ShowStatus(std::string(text) + "...");
  session.ui.Pump();
}

void FinishOperation(ClientSession& session, std::string_view message, bool backToStart) {
  if (session.backgroundMode) return;
  if (!message.empty()) session.ui.ShowMessageBox(std::string(message));
  if (backToStart) ShowPage(session, kPageStart);
}

void SetCancelButton(ClientSession& session, const std::string& caption, int tag) {
  session.cancelButtonTag = tag;
  session.ui.SetCancelButton(caption, tag);
}

void btCancelUpdateClick(ClientSession& session) {
  if (session.cancelButtonTag == 1) {
    if (!NavigationBusy(session)) ShowPage(session, kPageStart);
    return;
  }
  session.ui.RequestCancel();
}

void AbortOperation(ClientSession& session) { FinishOperation(session, kAbortedText, true); }

long long GaugePercent(std::uint64_t bytesDone, std::uint64_t bytesTotal, std::uint64_t progress,
                       std::uint64_t packageMax) {
  std::uint64_t percent = 0;
  if (bytesTotal > 0) {
    percent = (bytesDone + progress) * 100 / bytesTotal;
  } else if (packageMax > 0) {
    percent = progress * 100 / packageMax;
  }
  return static_cast<long long>(std::min<std::uint64_t>(percent, 100));
}

std::optional<std::string> PathInInstallFolder(std::string_view installFolder,
                                               std::string_view relativeName) {
  std::string path(installFolder);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = relativeName.find_first_of("/\\", start);
    const std::string_view piece = relativeName.substr(start, end - start);
    if (!IsSafeLocalName(piece)) return std::nullopt;
    path += piece;
    if (end == std::string_view::npos) return path;
    path += '/';
    start = end + 1;
  }
}

std::string ChecksumErrorReportName(std::size_t row, std::size_t module) {
  return "Update Service Error " + std::to_string(row) + "-" + std::to_string(module) + ".txt";
}

void InstallSelectedUpdates(ClientSession& session) {
  // A click pumped from inside a running installation or page switch does nothing.
  if (NavigationBusy(session)) return;
  session.operationRunning = true;
  struct RunningFlag {
    bool& flag;
    ~RunningFlag() { flag = false; }
  } running{session.operationRunning};

  ClientUi& ui = session.ui;
  if (!session.backgroundMode) {
    ShowStatus(session, "Update wird vorbereitet");
    SetCancelButton(session, "Abbrechen", 0);
    ui.ClearFocus();
    ui.ResetGauge();
    ui.SetProgress(0, 100);
    ui.ClearCancelRequest();
    ShowPage(session, kPageProgress);
    WaitProcessing(1000, [&ui] { ui.Pump(); });
  }

  // The working state lives until this operation ends; every end below goes
  // through FinishOperation.
  UpdateWorkingState state;
  PhaseOne(session, state).Run();

  if (ui.CancelRequested()) {
    AbortOperation(session);
  } else if (session.backgroundMode) {
    FinishOperation(session, "", true);
  } else if (state.allOk) {
    InstallDownloadedUpdates(session, state);
  } else {
    FinishOperation(session, "", true);
  }
}

}  // namespace qvn
