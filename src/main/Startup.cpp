#include "main/Startup.h"

#include <filesystem>
#include <system_error>

#include "main/BackgroundCheck.h"
#include "messages/MessagePage.h"
#include "messages/QuickDatabase.h"
#include "support/Autostart.h"
#include "support/FileUtil.h"
#include "support/Foundation.h"
#include "support/TextUtil.h"

namespace qvn {
namespace {

std::string Program(const ClientSession& session, std::string_view name) {
  return session.places.programFolder + std::string(name);
}

// Steps 2-4: the data directory with its sub-folders, the e-mail notification
// list and the history path. A folder that cannot be made is not reported;
// the operations that need it fail in their own way.
void BuildDataDirectory(ClientSession& s) {
  s.dataDir = s.places.commonAppData + "KALVORN/Update Services/";
  s.logsDir = s.dataDir + "Logs/";
  s.cacheDir = s.dataDir + "Cache/";
  s.clientUpdateDir = s.dataDir + "Clientupdate/";
  for (const std::string* folder : {&s.dataDir, &s.logsDir, &s.cacheDir, &s.clientUpdateDir}) {
    (void)EnsureDirectory(*folder);
  }
  s.pushmail.Load(s.dataDir + std::string(kPushmailFile));
  s.historyFile = s.dataDir + std::string(kHistoryFile);
  s.metadataTrust = MetadataTrust::FromFiles(Program(s, kTrustedKeysFile),
                                             s.dataDir + std::string(kSignatureStateFile));
}

void ReadSettings(ClientSession& s) {
  const TFoundation& core = s.core;
  ClientSettings& c = s.settings;
  c.checkUpdates = core.ReadBool("", setting::kCheckUpdates, true);
  c.checkMessages = core.ReadBool("", setting::kCheckMessages, true);
  c.preDownload = core.ReadBool("", setting::kPreDownload, true);
  c.checkInterval = core.ReadInteger("", setting::kCheckInterval, setting::kIntervalAtStart);
  c.checkTime = core.ReadTime("", setting::kCheckTime, setting::kCheckTimeDefault);
  c.messageNotify = core.ReadBool("", setting::kMessageNotify, true);
  c.notifyLevel = core.ReadInteger("", setting::kNotifyLevel, setting::kLevelHighOnly);
  c.notifyType = core.ReadInteger("", setting::kNotifyType, setting::kNotifyScreen);
  c.notifyMail = core.ReadSecret("", setting::kNotifyMail);
  // An address that cannot be one turns e-mail notification into a notice on
  // the screen for this run; the stored value stays.
  if (!IsValidMailAddress(c.notifyMail)) c.notifyType = setting::kNotifyScreen;
}

void OpenRecordStore(ClientSession& s) {
  s.qdbm.SetDatabaseDir(s.dataDir);
  s.qdbm.SetDatabaseName(std::string(kRecordStoreName));
  s.qdbm.SetKeysEncoding(TQDBEncoding::ecASCII);
  s.qdbm.SetDataEncoding(TQDBEncoding::ecASCII);
  s.qdbm.SetDoProcessMessages(false);
  // A store that cannot be opened reads every state as empty: all messages count as new.
  (void)s.qdbm.Open();
}

}  // namespace

RunMode RunModeFromArgument(std::string_view arg) {
  if (arg.size() == 2 && arg[0] == '/' && (arg[1] == 'C' || arg[1] == 'c')) return RunMode::Background;
  if (arg == "/s") return RunMode::Hidden;
  return RunMode::Interactive;
}

SetupOutcome RunMainWindowSetup(ClientSession& s, RunMode mode) {
  BuildDataDirectory(s);

  s.installedProducts = s.services.installedProducts ? s.services.installedProducts()
                                                     : std::vector<std::string>{};
  s.hasProducts = !s.installedProducts.empty();

  const std::string probe = Program(s, kWriteTestFile);
  s.appFolderWritable = CreateProbeFile(probe, false);
  RemoveFile(probe);

  s.backgroundMode = mode == RunMode::Background;
  s.hiddenStart = mode == RunMode::Hidden;
  s.serviceDisabled = false;

  if (s.backgroundMode) {
    if (!s.hasProducts) {
      s.RequestEnd();
      return SetupOutcome::Ended;
    }
    if (!RunServiceStateGate(s)) return SetupOutcome::Ended;
  }

  ReadSettings(s);
  (void)s.core.WriteString("", setting::kClient, s.places.programPath);
  RegisterScheduler(s);

  s.languageCode = "DE";
  s.messagesFetched = false;
  s.messageListCopy = s.places.tempFolder + std::string(kMessageListCopyName);
  s.designatedComputer =
      s.services.volumeSerial && s.services.volumeSerial() == kDesignatedVolumeSerial;

  OpenRecordStore(s);
  return SetupOutcome::HandOver;
}

void DestroyMainWindow(ClientSession& s) {
  if (s.backgroundMode) {
    s.pushmail.Clear();
    return;
  }
  s.pushmail.Clear();
  if (!s.messageListCopy.empty()) RemoveFile(s.messageListCopy);
  DeleteMessageTexts(s.dataDir);
  s.qdbm.Close();
  s.installedProducts.clear();
}

void StartNotifier(ClientSession& s, const std::string& text) {
  if (s.services.shellOpen) (void)s.services.shellOpen(Program(s, kNotifierProgram), text);
}

void RegisterScheduler(ClientSession& s) {
  if (!s.hasProducts) return;
  const bool enabled = s.settings.checkUpdates || s.settings.checkMessages;
  const std::string helper = Program(s, kSchedulerProgram);
  (void)SetRunEntry(s.registry, s.places.autostartFolder, kRunValueName, helper, enabled);
  if (enabled && s.settings.checkInterval == setting::kIntervalDaily) {
    const bool running = s.services.fileInUse && s.services.fileInUse(helper);
    if (!running && s.services.shellOpen) (void)s.services.shellOpen(helper, "/R");
  }
}

void ShowAdminRightsMessage(ClientSession& s) {
  if (s.backgroundMode) return;
  s.ui.ShowMessageBox(std::string(kAdminRightsText));
}

}  // namespace qvn
