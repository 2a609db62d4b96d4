#pragma once
// Names that come from the update server (update IDs, module names, message
// identifiers, the program to start after an installation) become parts of
// local paths. A name is taken only when it stays inside the folder it is
// joined to: a bare, non-empty file name without a separator ("/" or "\"),
// not "." or "..", without a drive (":") and without control characters.
#include <string_view>

namespace qvn {

[[nodiscard]] bool IsSafeLocalName(std::string_view name);

}  // namespace qvn
