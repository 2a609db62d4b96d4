// keygen: the maker's Ed25519 key pair. resign: fresh signatures for every
// signed file of a server tree, so that they never run out while the tree
// is served.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "ServerTree.h"
#include "Verbs.h"
#include "base/PosixFile.h"
#include "support/SignedMetadata.h"

namespace qvnpkg {

namespace fs = std::filesystem;

// keygen --out DIR: "maker.key" (PKCS#8 PEM, mode 0600) and "maker.pub" (one
// line, base64 of the 32-byte public key, the line a client's trusted-keys
// file takes). An existing key is never overwritten.
int RunKeygen(const Args& args) {
  Options options({"out"}, {}, {"out"});
  if (auto error = options.Parse(args)) return BadUse(*error + "\nusage: qvnpkg keygen --out DIR");
  const fs::path folder = options.Get("out");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (fs::exists(folder / "maker.key", ec) || fs::exists(folder / "maker.pub", ec)) {
    return BadUse("a key pair already exists in " + folder.string());
  }
  const auto key = qvn::MakerKey::Generate();
  if (!key) return Failed("no key could be made");
  const auto publicKey = key->PublicKey();
  const std::string line =
      qvn::Base64Encode(std::string(reinterpret_cast<const char*>(publicKey.data()), publicKey.size()));
  if (!key->SavePem(folder / "maker.key") ||
      !qvn::ReplaceFileAtomically(folder / "maker.pub", line + "\n", 0644)) {
    return Failed("cannot write the key pair into " + folder.string());
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

// resign --root SRV --key FILE [--days N]: signs again every file that has a
// "<file>.sig", as long as the file is still the one signed before; a file
// changed since is left alone and named (status 1), so that a tampered tree
// is never blessed.
int RunResign(const Args& args) {
  Options options({"root", "key", "days"}, {}, {"root", "key"});
  if (auto error = options.Parse(args)) {
    return BadUse(*error + "\nusage: qvnpkg resign --root SRV --key FILE [--days N]");
  }
  ServerTree tree;
  if (auto error = tree.Open(options)) return BadUse(*error);
  int renewed = 0;
  int refused = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(tree.Root(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".sig") continue;
    const fs::path file = fs::path(it->path()).replace_extension();
    const std::string relative = fs::relative(file, tree.Root(), ec).generic_string();
    const auto signature = ReadBytes(it->path());
    const auto old = signature ? qvn::ParseMetadataSignature(*signature) : std::nullopt;
    const auto content = ReadBytes(file);
    if (!old || !content || old->path != relative || qvn::Sha256Of(*content) != old->sha256) {
      std::fprintf(stderr, "qvnpkg: %s does not match its signature; not signed again\n", relative.c_str());
      ++refused;
      continue;
    }
    if (!tree.Sign(relative, *content)) return 1;
    ++renewed;
  }
  if (ec) return Failed("cannot read the server tree " + tree.Root().string());
  std::printf("%d signature(s) renewed\n", renewed);
  return refused == 0 ? 0 : 1;
}

}  // namespace qvnpkg
