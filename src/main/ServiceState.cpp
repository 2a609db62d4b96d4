#include "main/ServiceState.h"

#include <filesystem>
#include <system_error>

#include "main/SafeName.h"
#include "main/Startup.h"
#include "support/IniFile.h"
#include "support/MetadataFetch.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

std::string FileVersionText(const ClientSession& s, const std::string& file) {
  return s.services.fileVersionText ? s.services.fileVersionText(file) : std::string();
}

// Fetches a module's package for the service updater. A package whose
// SHA-256 differs from the one client.ini gives for it (or has none in signed
// mode) is deleted at once, so it never reaches the service updater.
bool FetchClientPackage(ClientSession& s, const IniFile& ini, const std::string& module) {
  const std::string package = s.clientUpdateDir + module + ".zip";
  if (!s.web.WebGetToFile(s.places.serverUrl + module + ".zip", package)) return false;
  if (s.metadataTrust.PackageAccepted(ini.ReadText("SHA256", module), package)) return true;
  std::error_code ec;
  std::filesystem::remove(package, ec);
  return false;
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
        safe && FetchClientPackage(s, ini, module);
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
  if (FetchMetadataToFile(s.web, s.metadataTrust, s.places.serverUrl, kClientIniName, local)) {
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
