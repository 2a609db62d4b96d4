#pragma once
// The one scheme for temporary files: prefix + 16 random hexadecimal digits +
// ".tmp", created exclusively (an existing name, file or link, is never
// opened), so that no other process can guess the name ahead or slip a link
// under it.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/PosixFile.h"

namespace qvn {

// prefix + 16 random lower-case hexadecimal digits + ".tmp".
[[nodiscard]] std::string TemporaryName(std::string_view prefix);

// Creates a new file named TemporaryName(prefix) in the folder open as
// folderFd (AT_FDCWD: relative to the working folder, and prefix may hold a
// path), for writing, with the permission bits mode less the umask. A few
// names are tried when one is taken. On success name is the name made;
// otherwise the result is invalid and name is empty.
[[nodiscard]] UniqueFd CreateTemporaryFile(int folderFd, std::string_view prefix, mode_t mode,
                                           std::string& name);

}  // namespace qvn
