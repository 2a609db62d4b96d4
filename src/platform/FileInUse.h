#pragma once
// Tells whether a file is held by a running program.
#include <sys/types.h>

#include <filesystem>

namespace qvn::platform {

// True when a running process executes or maps the file with this device and
// inode (its /proc/PID/exe or a line of /proc/PID/maps). Processes whose
// entries cannot be read (other users') are skipped.
[[nodiscard]] bool MappedByAProcess(dev_t device, ino_t inode);

// False when the file does not exist. Otherwise true when a running process
// executes or maps it, or when it cannot be opened for reading and writing.
// A read-only file is made writable for the test and its mode restored.
[[nodiscard]] bool FileInUse(const std::filesystem::path& file);

}  // namespace qvn::platform
