#include "Verbs.h"

namespace qvnpkg {

int RunExtract(const Args&) { return BadUse("not available yet"); }

}  // namespace qvnpkg
