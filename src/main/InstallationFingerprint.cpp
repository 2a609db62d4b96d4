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
  const std::vector<ListedFile> files = ListFilesTyped(folder.string(), "*.*");
  // One reader for all files: one buffer, and no second look at the type of
  // a file that the listing already gave as a regular file.
  FileCrcReader reader;
  uint64_t sum = 0;
  // The last listed file never counts, whatever its type.
  for (std::size_t i = 0; i + 1 < files.size(); ++i) {
    const ListedFile& file = files[i];
    if (!IsProgramFile(file.path)) continue;
    const FileCrcResult crc = file.regular ? reader.OfListedRegularFile(file.path)
                                           : reader.Of(std::filesystem::path(file.path));
    // As FileCrcValue: a file that exists but cannot be opened is raised.
    if (crc.status == FileCrcStatus::CannotOpen) throw ECrcOpenError(file.path);
    sum += crc.value;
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
