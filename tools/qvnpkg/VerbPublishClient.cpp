// publish client: the client's own modules for the service self-update.
// client.ini lists each file of the folder with its version text and the
// SHA-256 of its package "<module>.zip" (deflated, no password: the service
// updater unpacks it into the program folder).
#include <cstdio>
#include <filesystem>
#include <string>

#include "ServerTree.h"
#include "Verbs.h"
#include "main/SafeName.h"
#include "platform/VersionInfo.h"
#include "support/Sha256.h"
#include "support/ZipWriter.h"

namespace qvnpkg {

namespace {
constexpr const char* kUsage =
    "usage: qvnpkg publish client --root SRV --from DIR [--disabled] [--key FILE] [--days N]";
}  // namespace

int RunPublishClient(const Args& args) {
  Options options({"root", "from", "key", "days"}, {"disabled"}, {"root", "from"});
  if (auto error = options.Parse(args)) return BadUse(*error + "\n" + kUsage);
  ServerTree tree;
  if (auto error = tree.Open(options)) return BadUse(*error);
  const auto files = FilesToPublish(options.Get("from"));
  if (!files) return 1;

  IniText modules, hashes;
  modules.Section("Modules");
  hashes.Section("SHA256");
  for (const std::filesystem::path& file : *files) {
    const std::string name = file.filename().string();
    if (!qvn::IsSafeLocalName(name)) return BadUse(name + " cannot be a module name");
    const std::string version = qvn::platform::GetFileVersionText(file);
    // An empty value excludes the module: the client never fetches it.
    if (version.empty()) std::fprintf(stderr, "qvnpkg: %s has no version text and is left out\n", name.c_str());
    const std::filesystem::path package = tree.PathOf(name + ".zip");
    qvn::ZipWriter writer(package);
    if (!writer.AddFile(file, name) || !writer.Finish()) return Failed("cannot write " + package.string());
    const auto sha256 = qvn::Sha256OfFile(package);
    if (!sha256) return Failed("cannot read back " + package.string());
    modules.Key(name, version);
    hashes.Key(name, qvn::Sha256Text(*sha256));
  }
  IniText info;
  info.Section("Info");
  info.Key("ServiceDisabled", options.Has("disabled") ? "1" : "0");
  if (!tree.WriteMetadata("client.ini", info.Bytes() + modules.Bytes() + hashes.Bytes())) return 1;
  std::printf("client.ini: %zu module(s)%s%s\n", files->size(),
              options.Has("disabled") ? ", service disabled" : "", tree.Signing() ? ", signed" : "");
  return 0;
}

}  // namespace qvnpkg
