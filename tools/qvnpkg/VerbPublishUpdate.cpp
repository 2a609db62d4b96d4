// publish update: one update of one product, from the folder of its new files.
// Each file becomes a module: its version text and CRC go into update.ini's
// layouts, its package "<ID>_<module>.upd" (deflated, WinZip AES-256 with the
// update's password) beside it; layout.dat is written last, by rename, so a
// client never sees an update whose files are not all there.
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "ServerTree.h"
#include "Verbs.h"
#include "main/SafeName.h"
#include "platform/VersionInfo.h"
#include "support/Crc32.h"
#include "support/Sha256.h"
#include "support/ZipWriter.h"

namespace qvnpkg {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: qvnpkg publish update --root SRV --product {APPID} --update ID --from DIR --title TEXT"
    " [--description TEXT] [--link URL] [--exec NAME] [--date YYYY-MM-DD] [--key FILE] [--days N]";

struct Module {
  std::string name;
  std::string version;     // empty: no version resource
  std::string crc;         // of the file
  uint64_t packageSize = 0;
  std::string packageCrc;
  std::string packageSha256;
};

bool IsApplicationId(const std::string& id) {
  if (id.size() != 38 || id.front() != '{' || id.back() != '}') return false;
  for (size_t i = 1; i + 1 < id.size(); ++i) {
    const char c = id[i];
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string HexDate(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X%02X%02X", year, month, day);
  return text;
}

// Writes the module's package and fills in what update.ini says of it.
bool PackModule(const fs::path& file, const fs::path& package, const std::string& password,
                Module& module) {
  module.version = qvn::platform::GetFileVersionText(file);
  const qvn::FileCrcResult crc = qvn::FileCrc(file);
  if (crc.status != qvn::FileCrcStatus::Ok) return Failed("cannot read " + file.string()) == 0;
  module.crc = qvn::CrcText(crc.value);
  qvn::ZipWriter writer(package);
  if (!writer.AddFile(file, module.name, password) || !writer.Finish()) {
    return Failed("cannot write the package " + package.string()) == 0;
  }
  const qvn::FileCrcResult packageCrc = qvn::FileCrc(package);
  const auto sha256 = qvn::Sha256OfFile(package);
  std::error_code ec;
  module.packageSize = fs::file_size(package, ec);
  if (packageCrc.status != qvn::FileCrcStatus::Ok || !sha256 || ec) {
    return Failed("cannot read back " + package.string()) == 0;
  }
  module.packageCrc = qvn::CrcText(packageCrc.value);
  module.packageSha256 = qvn::Sha256Text(*sha256);
  return true;
}

std::string UpdateIni(const Options& options, const std::string& date,
                      const std::vector<Module>& modules) {
  uint64_t total = 0;
  for (const Module& m : modules) total += m.packageSize;
  IniText ini;
  ini.Section("Info");
  ini.Key("Title", options.Get("title"));
  ini.Key("Date", date);
  ini.Key("Description_DE", options.Get("description"));
  ini.Key("Link_DE", options.Get("link"));
  ini.Key("SizeTotal", std::to_string(total));
  ini.Key("ExecAfterInstall", options.Get("exec"));
  // A module with a version text is compared by it as well as by its CRC.
  ini.Section("BuildLayout");
  for (const Module& m : modules) {
    if (!m.version.empty()) ini.Key(m.name, m.version);
  }
  ini.Section("BinaryLayout");
  for (const Module& m : modules) ini.Key(m.name, m.crc);
  ini.Section("FileSize");
  for (const Module& m : modules) ini.Key(m.name, std::to_string(m.packageSize));
  ini.Section("Signature");
  for (const Module& m : modules) ini.Key(m.name, m.packageCrc);
  ini.Section("SHA256");
  for (const Module& m : modules) ini.Key(m.name, m.packageSha256);
  return ini.Bytes();
}

}  // namespace

int RunPublishUpdate(const Args& args) {
  Options options({"root", "product", "update", "from", "title", "description", "link", "exec",
                   "date", "key", "days"},
                  {}, {"root", "product", "update", "from", "title"});
  if (auto error = options.Parse(args)) return BadUse(*error + "\n" + kUsage);
  ServerTree tree;
  if (auto error = tree.Open(options)) return BadUse(*error);
  const std::string product = options.Get("product");
  const std::string update = options.Get("update");
  if (!IsApplicationId(product)) return BadUse("--product needs an application ID like {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
  if (update.size() != 8 || !qvn::IsSafeLocalName(update)) {
    return BadUse("--update needs an update ID of 8 characters that can name a folder");
  }
  const auto day = ParseDay(options.Get("date"));
  if (!day) return BadUse("--date needs a date YYYY-MM-DD");
  const auto files = FilesToPublish(options.Get("from"));
  if (!files) return 1;
  if (files->empty()) return BadUse("the folder " + options.Get("from") + " holds no file");

  const std::string folder = product.substr(1, 36);
  std::error_code ec;
  fs::create_directories(tree.PathOf(folder), ec);
  std::vector<Module> modules;
  for (const fs::path& file : *files) {
    Module module;
    module.name = file.filename().string();
    if (!qvn::IsSafeLocalName(module.name)) return BadUse(module.name + " cannot be a module name");
    const std::string package = folder + "/" + update + "_" + module.name + ".upd";
    if (!PackModule(file, tree.PathOf(package), product + update, module)) return 1;
    modules.push_back(module);
  }
  const std::string date = HexDate(std::get<0>(*day), std::get<1>(*day), std::get<2>(*day));
  if (!tree.WriteMetadata(folder + "/" + update + "_update.ini", UpdateIni(options, date, modules)) ||
      !tree.WriteMetadata(folder + "/layout.dat", update)) {
    return 1;
  }
  std::printf("%s %s: %zu module(s) published%s\n", product.c_str(), update.c_str(), modules.size(),
              tree.Signing() ? ", signed" : "");
  return 0;
}

}  // namespace qvnpkg
