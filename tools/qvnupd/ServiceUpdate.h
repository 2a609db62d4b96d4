#pragma once
// The steps of the service update, on an explicit program folder so that they
// can be run on any copy of the program's folder.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qvnupd {

// Waits until the client program in the folder is no longer running (its file
// is neither executed nor mapped); false when it still runs after `bound`.
bool WaitForClientEnd(const std::filesystem::path& client, std::chrono::seconds bound);

struct PackageOutcome {
  std::filesystem::path package;
  bool installed = false;  // every member extracted; the package was deleted
  std::string problem;     // why not, in one line
};

// Unpacks each "*.zip" directly in `packages` (in name order) into
// `programFolder`. A package whose members all arrived is deleted; a package
// with a problem is kept for the next attempt and its problem reported.
std::vector<PackageOutcome> InstallPackages(const std::filesystem::path& packages,
                                            const std::filesystem::path& programFolder);

}  // namespace qvnupd
