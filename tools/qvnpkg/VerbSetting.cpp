#include "Verbs.h"

namespace qvnpkg {

int RunSetting(const Args&) { return BadUse("not available yet"); }

}  // namespace qvnpkg
