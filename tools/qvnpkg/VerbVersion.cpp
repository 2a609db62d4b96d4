// version FILE: prints the "FileVersion" text that the client reads from the
// file (the version resource of a PE file, the version block of our own ELF
// programs and libraries); an empty line when the file has none.
#include <unistd.h>

#include <cstdio>

#include "Verbs.h"
#include "platform/ProgramVersion.h"
#include "platform/VersionInfo.h"

// The version block of qvnpkg itself.
QVN_PROGRAM_VERSION("KALVORN Paketwerkzeug", "qvnpkg");

namespace qvnpkg {

int RunVersion(const Args& args) {
  if (args.size() != 1) return BadUse("usage: qvnpkg version FILE");
  if (::access(args[0].c_str(), R_OK) != 0) return BadUse("cannot read " + args[0]);
  std::printf("%s\n", qvn::platform::GetFileVersionText(args[0]).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace qvnpkg
