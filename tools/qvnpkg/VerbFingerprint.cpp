#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Verbs.h"
#include "main/InstallationFingerprint.h"
#include "support/Crc32.h"

namespace qvnpkg {

// fingerprint DIR: the installation fingerprint of a product folder, as the
// client stores and compares it.
int RunFingerprint(const Args& args) {
  if (args.size() != 1) return BadUse("usage: qvnpkg fingerprint DIR");
  const std::string& dir = args[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return BadUse(dir + ": no such folder");
  try {
    std::printf("%s\n", qvn::InstallationFingerprint(dir).c_str());
  } catch (const qvn::ECrcOpenError& e) {
    return BadUse(e.Path().string() + ": cannot be opened for reading");
  }
  return 0;
}

}  // namespace qvnpkg
