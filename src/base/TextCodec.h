#pragma once
// Conversions between the core's in-memory text (UTF-8), the single-byte code
// page of the files this system reads and writes (Windows-1252) and UTF-16,
// where a rule counts UTF-16 code units.
#include <string>
#include <string_view>

namespace qvn {

// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control with the same number.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252; characters without a Windows-1252 byte become "?".
// Malformed UTF-8 sequences are taken byte by byte as Windows-1252.
std::string Utf8ToCp1252(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qvn
