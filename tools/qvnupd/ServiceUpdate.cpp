#include "ServiceUpdate.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "base/CaseFold.h"
#include "platform/FileInUse.h"
#include "support/ZipError.h"
#include "support/ZipExtractor.h"

namespace qvnupd {

bool WaitForClientEnd(const std::filesystem::path& client, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (qvn::platform::FileInUse(client)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

namespace {

std::vector<std::filesystem::path> ListPackages(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> packages;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto& path = it->path();
    const std::string extension = qvn::LowerAscii(path.extension().string());
    if (extension == ".zip" && it->is_regular_file(error)) packages.push_back(path);
  }
  std::sort(packages.begin(), packages.end());
  return packages;
}

PackageOutcome Install(const std::filesystem::path& package, const std::filesystem::path& programFolder) {
  PackageOutcome outcome{package, false, {}};
  qvn::TZipExtractor extractor;
  extractor.ZipName = package.string();
  extractor.DestDir = programFolder.string();
  extractor.OverwriteMode = qvn::TOverwriteMode::Always;
  extractor.ReplaceReadOnly = true;  // installed modules may be read-only
  extractor.DoProcessMessages = false;
  try {
    (void)extractor.Extract();
  } catch (const qvn::EZipError& e) {
    outcome.problem = e.what();
    return outcome;
  }
  for (const qvn::ZipMemberResult& member : extractor.Results()) {
    if (member.outcome == qvn::ZipMemberOutcome::Extracted ||
        member.outcome == qvn::ZipMemberOutcome::SkippedName) {
      continue;
    }
    outcome.problem = member.name + ": " + qvn::ToString(member.outcome);
    return outcome;
  }
  std::error_code error;
  std::filesystem::remove(package, error);
  outcome.installed = true;
  if (error) outcome.problem = "installed, but the package could not be deleted: " + error.message();
  return outcome;
}

}  // namespace

std::vector<PackageOutcome> InstallPackages(const std::filesystem::path& packages,
                                            const std::filesystem::path& programFolder) {
  std::vector<PackageOutcome> outcomes;
  for (const auto& package : ListPackages(packages)) outcomes.push_back(Install(package, programFolder));
  return outcomes;
}

}  // namespace qvnupd
