// qvnupd DIR: the service updater. The client starts it with its client update
// folder (the downloaded module packages) and ends. qvnupd waits until the
// client (qvnus, beside this program) has ended, unpacks each "*.zip" of DIR
// into the program folder, deletes the packages that went in completely and
// starts the client again. Problems are reported on standard error; a package
// that failed stays in DIR. Exit status: 0 all packages installed, 1 otherwise.
//
// The updater may itself be one of the modules. A running program's file
// cannot be replaced, so qvnupd first runs on as a copy of itself in the
// user's private temporary folder (which deletes itself at the end) and
// leaves its own file in the program folder free.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "ServiceUpdate.h"
#include "platform/ProgramVersion.h"
#include "platform/Shell.h"
#include "platform/ShellFolders.h"
#include "support/PathUtil.h"

QVN_PROGRAM_VERSION("KALVORN Service-Aktualisierung", "qvnupd");

namespace {

constexpr std::chrono::seconds kClientEndBound{120};
// Set for the temporary copy: the program folder it works on.
constexpr const char* kProgramFolderVariable = "QVNUPD_PROGRAM_FOLDER";

// Continues as a temporary copy of this program; gives back only when that
// cannot be done (the update then runs in place).
void ContinueAsTemporaryCopy(char** argv) {
  const std::string temp = qvn::platform::UserTempFolder();
  if (temp.empty()) return;
  const std::filesystem::path copy = std::filesystem::path(temp) / ("qvnupd-" + std::to_string(::getpid()));
  std::error_code error;
  std::filesystem::copy_file("/proc/self/exe", copy, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (error || ::chmod(copy.c_str(), 0700) != 0) {
    std::filesystem::remove(copy, error);
    return;
  }
  ::setenv(kProgramFolderVariable, qvn::GetProgramFolder().c_str(), 1);
  argv[0] = const_cast<char*>(copy.c_str());
  ::execv(copy.c_str(), argv);
  ::unsetenv(kProgramFolderVariable);
  std::filesystem::remove(copy, error);
}

// The program folder: the original's, handed to the copy; else our own.
std::filesystem::path ProgramFolder(bool& runningAsCopy) {
  const char* folder = std::getenv(kProgramFolderVariable);
  runningAsCopy = folder != nullptr && *folder == '/';
  return runningAsCopy ? std::filesystem::path(folder) : std::filesystem::path(qvn::GetProgramFolder());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string packages = qvn::platform::ParameterString(argc, argv);
  if (packages.empty()) {
    std::fprintf(stderr, "usage: qvnupd CLIENT-UPDATE-FOLDER\n");
    return 2;
  }
  if (std::getenv(kProgramFolderVariable) == nullptr) ContinueAsTemporaryCopy(argv);
  bool runningAsCopy = false;
  const std::filesystem::path programFolder = ProgramFolder(runningAsCopy);
  ::unsetenv(kProgramFolderVariable);  // not for the client started below
  if (runningAsCopy) {
    std::error_code error;
    std::filesystem::remove(qvn::GetProgramPath(), error);  // the copy goes; the process runs on
  }
  const std::filesystem::path client = programFolder / "qvnus";
  if (!qvnupd::WaitForClientEnd(client, kClientEndBound)) {
    std::fprintf(stderr, "qvnupd: %s is still running; nothing was changed\n", client.c_str());
    return 1;
  }
  bool allInstalled = true;
  for (const qvnupd::PackageOutcome& outcome : qvnupd::InstallPackages(packages, programFolder)) {
    if (!outcome.problem.empty()) {
      std::fprintf(stderr, "qvnupd: %s: %s\n", outcome.package.c_str(), outcome.problem.c_str());
    }
    allInstalled = allInstalled && outcome.installed;
  }
  if (!qvn::platform::ShellOpen(client.string(), "")) {
    std::fprintf(stderr, "qvnupd: cannot start %s\n", client.c_str());
    return 1;
  }
  return allInstalled ? 0 : 1;
}
