#include "main/PlatformServices.h"

#include <cstdlib>

#include "support/Autostart.h"
#include "platform/FileInUse.h"
#include "platform/ProductPool.h"
#include "platform/Shell.h"
#include "platform/ShellFolders.h"
#include "platform/VersionInfo.h"
#include "platform/VolumeSerial.h"
#include "support/PathUtil.h"

namespace qvn {

std::string UpdateServerBaseUrl() {
  const char* env = std::getenv("QVN_SERVER_URL");
  std::string url = (env && *env) ? env : kBuiltInServerUrl;
  if (url.back() != '/') url += '/';
  return url;
}

SessionServices PlatformServices(std::shared_ptr<const platform::ProductPool> pool) {
  SessionServices s;
  s.installedProducts = [pool] { return pool ? pool->InstalledProducts() : std::vector<std::string>{}; };
  s.updateIdLocal = [pool](const std::string& id) { return pool ? pool->UpdateIDLocal(id) : std::string(); };
  s.shellOpen = [](const std::string& file, const std::string& params) {
    return platform::ShellOpen(file, params);
  };
  s.fileInUse = [](const std::string& file) { return platform::FileInUse(file); };
  s.fileVersionText = [](const std::string& file) { return platform::GetFileVersionText(file); };
  s.volumeSerial = [] { return platform::SystemVolumeSerial(); };
  return s;
}

SessionPlaces PlatformPlaces() {
  SessionPlaces p;
  p.programFolder = GetProgramFolder(true);
  p.programPath = GetProgramPath(true);
  p.commonAppData = IncludeSingleBackslash(platform::CommonAppDataFolder());
  p.tempFolder = GetTempFolder();
  p.desktopFolder = IncludeSingleBackslash(platform::DesktopFolder());
  p.serverUrl = UpdateServerBaseUrl();
  p.autostartFolder = DefaultAutostartFolder().string();
  return p;
}

}  // namespace qvn
