#pragma once
// The folders of one run of the built client, all below one root: a program
// folder with qvnus beside the product pool library and a notifier that
// records the text it is given, and the data, registry, desktop, temporary,
// configuration, runtime and home folders that the environment variables name.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "e2e/ProgramRun.h"
#include "main/FakeUpdateServer.h"
#include "support/Crc32.h"

namespace qvn::test {

struct ClientFolder {
  explicit ClientFolder(const std::filesystem::path& rootFolder)
      : root(rootFolder), program(rootFolder / "program") {
    namespace fs = std::filesystem;
    fs::create_directories(program);
    for (const char* file : {"qvnus", "libqvnref.so"}) fs::copy_file(fs::path(QVN_BIN_DIR) / file, program / file);
    // The recording notifier: appends its one argument as a line.
    WriteFile((program / "qvntmd").string(),
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/notifier.log\"\n");
    ::chmod((program / "qvntmd").c_str(), 0755);
    for (const char* sub : {"appdata", "registry", "desktop", "tmp", "config", "runtime", "home"}) {
      fs::create_directories(root / sub);
    }
    ::chmod((root / "runtime").c_str(), 0700);
    ::chmod((root / "tmp").c_str(), 0700);
  }

  // The variables of a run against the server at serverUrl.
  std::map<std::string, std::string> Environment(const std::string& serverUrl) const {
    return {{"PATH", "/usr/bin:/bin"},
            {"HOME", (root / "home").string()},
            {"QVN_SERVER_URL", serverUrl},
            {"QVN_COMMON_APPDATA", (root / "appdata").string()},
            {"QVN_REGISTRY", (root / "registry").string()},
            {"QVN_DESKTOP", (root / "desktop").string()},
            {"QVN_VOLUME_SERIAL", "01020304"},
            {"TMPDIR", (root / "tmp").string()},
            {"XDG_CONFIG_HOME", (root / "config").string()},
            {"XDG_RUNTIME_DIR", (root / "runtime").string()},
            {"LANG", "C"}};
  }

  std::string DataDir() const { return (root / "appdata" / "KALVORN" / "Update Services").string() + "/"; }
  // The package of update u of product id as the pre-download caches it.
  std::string CachedPackage(const std::string& id, const std::string& u) const {
    return DataDir() + "Cache/" + id + "/" + u + "/alpha.dll.upd";
  }
  // The notifier's text, once it has written it (the client starts it detached).
  std::optional<std::string> Notice() const { return WaitForLine(program / "notifier.log"); }
  bool NoticeGiven() const { return std::filesystem::exists(program / "notifier.log"); }

  std::filesystem::path root, program;
};

// Publishes update u of product id on the server: layout.dat, update.ini and
// one module package made by 7-Zip (ZIP with AES-256, password = application
// ID + u) whose member replaces "alpha.dll" ("alpha library v1" in
// productFolder becomes "alpha library v2"). work holds the package while it
// is made. Gives the package's bytes (empty when 7-Zip failed).
inline std::string PublishAlphaUpdate(FakeUpdateServer& server, const std::filesystem::path& work,
                                      const std::string& id, const std::string& u,
                                      const std::filesystem::path& productFolder) {
  const std::string folder = id.substr(1, id.size() - 2);
  server.Put(folder + "/layout.dat", u);
  std::filesystem::create_directories(work);
  WriteFile((work / "alpha.dll").string(), "alpha library v2");
  const std::filesystem::path zip = work / "alpha.zip";
  if (RunProgram({"/usr/bin/7z", "a", "-tzip", "-bso0", "-bsp0", "-p" + id + u, "-mem=AES256", zip.string(),
                  (work / "alpha.dll").string()},
                 {{"PATH", "/usr/bin:/bin"}}) != 0) {
    return {};
  }
  const std::string package = ReadFile(zip.string());
  server.Put(folder + "/" + u + "_alpha.dll.upd", package);
  server.Put(folder + "/" + u + "_update.ini",
             "[Info]\r\nTitle=Alpha\r\nDate=07EA0C06\r\nSizeTotal=" + std::to_string(package.size()) +
                 "\r\n[BinaryLayout]\r\nalpha.dll=" + CrcText(CrcOfBytes("alpha library v2")) +
                 "\r\n[FileSize]\r\nalpha.dll=" + std::to_string(package.size()) +
                 "\r\n[Signature]\r\nalpha.dll=" + CrcText(CrcOfBytes(package)) + "\r\n");
  WriteFile((productFolder / "alpha.dll").string(), "alpha library v1");
  return package;
}

}  // namespace qvn::test
