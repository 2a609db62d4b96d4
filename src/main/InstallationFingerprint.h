#pragma once
// The installation fingerprint of a product folder: the 64-bit sum of the
// CRC-32 values of the program files (.exe, .dll) directly in the folder. The
// catalog compares it with the value stored after the last installation to see
// whether the product's program files have changed since.
#include <cstdint>
#include <filesystem>
#include <string>

namespace qvn {

// The sum over the files listed directly in folder (not sub-folders), in the
// order the file system enumerates them, leaving out the last listed file
// whatever its type, and of the rest only those with the extension "exe" or
// "dll" (any case). A file that vanished while listing counts 0; a missing or
// empty folder gives 0. Throws ECrcOpenError (Crc32.h) when a counted file
// exists but cannot be opened.
[[nodiscard]] uint64_t InstallationFingerprintSum(const std::filesystem::path& folder);

// The sum as upper-case hexadecimal text with at least 8 digits ("00000000",
// "1A2B3C4D5"). Throws like InstallationFingerprintSum.
[[nodiscard]] std::string InstallationFingerprintText(uint64_t sum);
[[nodiscard]] std::string InstallationFingerprint(const std::filesystem::path& folder);

}  // namespace qvn
