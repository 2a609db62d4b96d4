#include "main/ServiceState.h"

#include <filesystem>
#include <system_error>

#include "main/SafeName.h"
#include "main/Startup.h"
#include "support/IniFile.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

std::string FileVersionText(const ClientSession& s, const std::string& file) {
  return s.services.fileVersionText ? s.services.fileVersionText(file) : std::string();
}

// Checks each module of the list and fetches the packages of the outdated
// ones. Gives {outdated, failed}.
std::pair<bool, bool> UpdateModules(ClientSession& s, const IniFile& ini) {
  bool outdated = false;
  bool failed = false;
  for (const std::string& module : ini.KeyNames("Modules")) {
    const std::string wanted = ini.ReadText("Modules", module);
    if (wanted.empty()) continue;
    const bool safe = IsSafeLocalName(module);
    if (safe && FileVersionText(s, s.places.programFolder + module) == wanted) continue;
    if (!outdated) {
      s.ui.ShowMessageBox(std::string(kNewVersionText));
      s.ui.SetVersionLabel(std::string(kInstallingModulesText));
      s.ui.Pump();
    }
    outdated = true;
    const bool fetched =
        safe && s.web.WebGetToFile(s.places.serverUrl + module + ".zip",
                                   s.clientUpdateDir + module + ".zip");
    if (!fetched) {
      s.ui.SetVersionLabel(std::string(kModuleDownloadFailedPrefix) + module);
      s.ui.Pump();
      failed = true;
    }
  }
  return {outdated, failed};
}

}  // namespace

bool CheckServiceState(ClientSession& s) {
  const bool interactive = !s.backgroundMode;
  bool outdated = false;
  bool failed = false;

  const std::string local = s.dataDir + std::string(kClientIniName);
  if (s.web.WebGetToFile(s.places.serverUrl + std::string(kClientIniName), local)) {
    const IniFile ini = IniFile::Load(local);
    std::error_code ec;
    std::filesystem::remove(local, ec);
    s.serviceDisabled = ini.ReadInteger("Info", "ServiceDisabled", 0) != 0;
    if (!s.serviceDisabled && interactive) std::tie(outdated, failed) = UpdateModules(s, ini);
  }

  if (!s.appFolderWritable) {
    ShowAdminRightsMessage(s);
    failed = true;
  }
  return outdated && !failed;
}

void StartServiceUpdater(ClientSession& s) {
  if (s.services.shellOpen) {
    (void)s.services.shellOpen(s.places.programFolder + std::string(kServiceUpdaterProgram),
                               s.clientUpdateDir);
  }
}

}  // namespace qvn
