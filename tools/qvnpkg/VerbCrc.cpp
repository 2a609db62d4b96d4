#include <cstdio>
#include <string>

#include "Verbs.h"
#include "support/Crc32.h"

namespace qvnpkg {

// crc FILE...: the checksum text of each file, one per line, as the client
// computes it. A file that is missing, cannot be opened or fails while being
// read ends the run with status 2: the tool never prints a checksum it did not
// compute from the file's whole content.
int RunCrc(const Args& args) {
  if (args.empty()) return BadUse("usage: qvnpkg crc FILE...");
  for (const std::string& file : args) {
    const qvn::FileCrcResult result = qvn::FileCrc(file);
    switch (result.status) {
      case qvn::FileCrcStatus::Ok: break;
      case qvn::FileCrcStatus::Missing: return BadUse(file + ": no such file");
      case qvn::FileCrcStatus::CannotOpen: return BadUse(file + ": cannot be opened for reading");
      case qvn::FileCrcStatus::ReadError: return BadUse(file + ": read error");
    }
    std::printf("%s\n", qvn::CrcText(result.value).c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace qvnpkg
