#pragma once
// SHA-256 of byte strings and files, and its text form (64 lower-case
// hexadecimal digits) as update descriptions and signatures carry it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qvn {

using Sha256Digest = std::array<unsigned char, 32>;

[[nodiscard]] Sha256Digest Sha256Of(std::string_view bytes);
// The digest of the whole file, read in blocks; nothing when it cannot be read.
[[nodiscard]] std::optional<Sha256Digest> Sha256OfFile(const std::filesystem::path& path);
[[nodiscard]] std::string Sha256Text(const Sha256Digest& digest);
// 64 hexadecimal digits of either case; nothing for anything else.
[[nodiscard]] std::optional<Sha256Digest> ParseSha256Text(std::string_view text);

}  // namespace qvn
