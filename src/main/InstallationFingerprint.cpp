#include "main/InstallationFingerprint.h"

#include <cstdio>
#include <string>
#include <vector>

#include "support/Crc32.h"
#include "support/FileUtil.h"
#include "support/PathUtil.h"

namespace qvn {
namespace {

bool IsProgramFile(const std::string& path) {
  const std::string ext = FileExtension(path);
  return ext == "exe" || ext == "dll";
}

}  // namespace

uint64_t InstallationFingerprintSum(const std::filesystem::path& folder) {
  const std::vector<std::string> files = ListFiles(folder.string(), "*.*");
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
