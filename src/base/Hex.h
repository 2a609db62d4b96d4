#pragma once
// Hexadecimal digits as the files, registry values and URLs of this system
// write them: "0"-"9", "A"-"F" and "a"-"f".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qvn {

// The value of one hexadecimal digit; -1 for any other character.
[[nodiscard]] int HexDigitValue(char c);

// 1 to maxDigits hexadecimal digits and nothing else (no sign, prefix or
// blank), most significant first; nullopt otherwise. maxDigits is at most 16.
[[nodiscard]] std::optional<uint64_t> ParseHexDigits(std::string_view text, std::size_t maxDigits);

}  // namespace qvn
