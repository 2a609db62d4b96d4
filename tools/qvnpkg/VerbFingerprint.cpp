#include "Verbs.h"

namespace qvnpkg {

int RunFingerprint(const Args&) { return BadUse("not available yet"); }

}  // namespace qvnpkg
