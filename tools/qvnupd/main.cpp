// qvnupd DIR: the service updater. The client starts it with its client update
// folder (the downloaded module packages) and ends. qvnupd waits until the
// client (qvnus, beside this program) has ended, unpacks each "*.zip" of DIR
// into the program folder, deletes the packages that went in completely and
// starts the client again. Problems are reported on standard error; a package
// that failed stays in DIR. Exit status: 0 all packages installed, 1 otherwise.
#include <cstdio>
#include <string>

#include "ServiceUpdate.h"
#include "platform/ProgramVersion.h"
#include "platform/Shell.h"
#include "support/PathUtil.h"

QVN_PROGRAM_VERSION("KALVORN Service-Aktualisierung", "qvnupd");

namespace {

constexpr std::chrono::seconds kClientEndBound{120};

// The parameter string: one argument, or several when a shell split it.
std::string ParameterString(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string packages = ParameterString(argc, argv);
  if (packages.empty()) {
    std::fprintf(stderr, "usage: qvnupd CLIENT-UPDATE-FOLDER\n");
    return 2;
  }
  const std::filesystem::path programFolder = qvn::GetProgramFolder();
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
