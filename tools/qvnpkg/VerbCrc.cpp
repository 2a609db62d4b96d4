#include "Verbs.h"

namespace qvnpkg {

int RunCrc(const Args&) { return BadUse("not available yet"); }

}  // namespace qvnpkg
