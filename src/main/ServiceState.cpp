#include "main/ServiceState.h"

#include <algorithm>
#include <string>
#include <vector>

#include "main/SafeName.h"
#include "main/Startup.h"
#include "support/FileUtil.h"
#include "support/IniFile.h"
#include "support/MetadataFetch.h"
#include "support/WebFetch.h"

namespace qvn {
namespace {

std::string FileVersionText(const ClientSession& s, const std::string& file) {
  return s.services.fileVersionText ? s.services.fileVersionText(file) : std::string();
}

std::string HandOverRecordPath(const ClientSession& s) {
  return s.dataDir + std::string(kHandOverRecordName);
}

// The modules whose version differs from the list, as "name=version" in
// list order.
std::vector<std::string> OutdatedModules(const ClientSession& s, const IniFile& ini) {
  std::vector<std::string> outdated;
  for (const std::string& module : ini.KeyNames("Modules")) {
    const std::string wanted = ini.ReadText("Modules", module);
    if (wanted.empty()) continue;
    if (IsSafeLocalName(module) && FileVersionText(s, s.places.programFolder + module) == wanted) continue;
    outdated.push_back(module + "=" + wanted);
  }
  return outdated;
}

// True when the last hand-over to the service updater was for exactly these
// modules at these versions: the updater could not bring them up to date, and
// handing them over again would only repeat that at every start.
bool HandedOverBefore(const ClientSession& s, std::vector<std::string> outdated) {
  std::vector<std::string> recorded;
  if (!LoadLines(recorded, HandOverRecordPath(s))) return false;
  std::sort(recorded.begin(), recorded.end());
  std::sort(outdated.begin(), outdated.end());
  return recorded == outdated;
}

// Fetches a module's package for the service updater. It counts only when its
// file is complete on disk; a package whose SHA-256 differs from the one
// client.ini gives for it (or has none in signed mode) is deleted at once, so
// it never reaches the service updater.
bool FetchClientPackage(ClientSession& s, const IniFile& ini, const std::string& module) {
  const std::string package = s.clientUpdateDir + module + ".zip";
  std::string body;
  if (!s.web.WebGetText(s.places.serverUrl + module + ".zip", body) || !WriteFileBytes(package, body)) {
    return false;
  }
  if (s.metadataTrust.PackageAccepted(ini.ReadText("SHA256", module), package)) return true;
  (void)RemoveFile(package);
  return false;
}

// Fetches the package of each outdated module into the client update
// directory; one that could not be fetched, stored or accepted is a failed
// download. Gives failed.
bool FetchPackages(ClientSession& s, const IniFile& ini) {
  s.ui.ShowMessageBox(std::string(kNewVersionText));
  s.ui.SetVersionLabel(std::string(kInstallingModulesText));
  s.ui.Pump();
  bool failed = false;
  for (const std::string& line : s.outdatedModules) {
    const std::string module = line.substr(0, line.find('='));
    if (!IsSafeLocalName(module) || !FetchClientPackage(s, ini, module)) {
      s.ui.SetVersionLabel(std::string(kModuleDownloadFailedPrefix) + module);
      s.ui.Pump();
      failed = true;
    }
  }
  return failed;
}

}  // namespace

bool CheckServiceState(ClientSession& s) {
  const bool interactive = !s.backgroundMode;
  bool outdated = false;
  bool failed = false;
  s.outdatedModules.clear();

  const std::string local = s.dataDir + std::string(kClientIniName);
  if (FetchMetadataToFile(s.web, s.metadataTrust, s.places.serverUrl, kClientIniName, local)) {
    const IniFile ini = IniFile::Load(local);
    (void)RemoveFile(local);
    s.serviceDisabled = ini.ReadInteger("Info", "ServiceDisabled", 0) != 0;
    if (!s.serviceDisabled && interactive) {
      s.outdatedModules = OutdatedModules(s, ini);
      if (s.outdatedModules.empty()) {
        (void)RemoveFile(HandOverRecordPath(s));  // up to date: a later hand-over starts afresh
      } else if (HandedOverBefore(s, s.outdatedModules)) {
        s.outdatedModules.clear();  // a normal start: the user works with this version
      } else {
        outdated = true;
        failed = FetchPackages(s, ini);
      }
    }
  }

  if (!s.appFolderWritable) {
    ShowAdminRightsMessage(s);
    failed = true;
  }
  return outdated && !failed;
}

bool StartServiceUpdater(ClientSession& s) {
  // Recorded first: without the record the next start could not tell that
  // these modules were handed over already.
  if (!SaveLines(s.outdatedModules, HandOverRecordPath(s))) return false;
  return s.services.shellOpen &&
         s.services.shellOpen(s.places.programFolder + std::string(kServiceUpdaterProgram), s.clientUpdateDir);
}

}  // namespace qvn
