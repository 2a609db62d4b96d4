#include "Verbs.h"

namespace qvnpkg {

int RunVersion(const Args&) { return BadUse("not available yet"); }

}  // namespace qvnpkg
