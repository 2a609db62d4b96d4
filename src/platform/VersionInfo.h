#pragma once
// Version strings of files. PE files (.exe, .dll) carry them in their version
// resource; our own ELF programs and libraries carry the same version block
// (UTF-16) in a section of their own, ".qvnver" (see ProgramVersion.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvn::platform {

// The ten version strings, in this order.
inline constexpr std::array<const char*, 10> kVersionStringNames = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
inline constexpr std::size_t kFileVersionIndex = 2;

using VersionStrings = std::array<std::string, 10>;  // UTF-8, empty when absent

// The raw version block of a file: the version resource of a PE file or the
// ".qvnver" section of an ELF file. Nothing for other files, files without one
// and damaged files (truncated headers, resource trees that leave the file or
// loop).
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadVersionBlock(const std::filesystem::path& file);

// Reads the strings of a version block: the first translation of
// "VarFileInfo\Translation" names the string table (language and code page as
// 4 + 4 upper-case hexadecimal digits); a name missing there is looked up in
// the table "040904E4". All empty when the block is unusable.
[[nodiscard]] VersionStrings ParseVersionStrings(std::span<const uint8_t> block);

// ParseVersionStrings of ReadVersionBlock; all empty when the file has no block.
[[nodiscard]] VersionStrings ReadVersionStrings(const std::filesystem::path& file);

// Entry "FileVersion" of ReadVersionStrings.
[[nodiscard]] std::string GetFileVersionText(const std::filesystem::path& file);

}  // namespace qvn::platform
