#pragma once
// Tells whether a file is held by a running program.
#include <filesystem>

namespace qvn::platform {

// False when the file does not exist. Otherwise true when a running process
// executes or maps it, or when it cannot be opened for reading and writing.
// A read-only file is made writable for the test and its mode restored.
[[nodiscard]] bool FileInUse(const std::filesystem::path& file);

}  // namespace qvn::platform
