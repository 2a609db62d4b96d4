#include "main/InstallationFingerprint.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/Crc32.h"
#include "support/TextCodec.h"

namespace qvn {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// The entries directly in folder that are not folders themselves (hidden files
// included), in the order the file system enumerates them.
std::vector<std::filesystem::path> ListFolderFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::filesystem::path path = folder / name;
    struct stat st {};
    // A link that leads nowhere is still a listed file (it counts 0).
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    files.push_back(path);
  }
  return files;
}

bool IsProgramFile(const std::filesystem::path& path) {
  const std::string ext = LowerAscii(path.extension().string());
  return ext == ".exe" || ext == ".dll";
}

}  // namespace

uint64_t InstallationFingerprintSum(const std::filesystem::path& folder) {
  const std::vector<std::filesystem::path> files = ListFolderFiles(folder);
  uint64_t sum = 0;
  // The last listed file never counts, whatever its type.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    if (IsProgramFile(files[i])) sum += FileCrcValue(files[i]);
  }
  return sum;
}

std::string InstallationFingerprintText(uint64_t sum) {
  char text[24];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(sum));
  return text;
}

std::string InstallationFingerprint(const std::filesystem::path& folder) {
  return InstallationFingerprintText(InstallationFingerprintSum(folder));
}

}  // namespace qvn
