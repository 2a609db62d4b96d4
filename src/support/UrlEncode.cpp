#include "support/UrlEncode.h"

#include <cstring>

#include "base/Hex.h"

namespace qvn {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

bool IsAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string EncodeQueryValue(std::string_view value) {
  // Kept: the unreserved characters and the sub-delimiters that no query
  // parser gives a meaning inside a value.
  static constexpr const char* kKept = "-._~@:/!$'()*,;";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAlnum(c) || (c != 0 && std::strchr(kKept, c) != nullptr)) {
      out += ch;
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

std::string NormalizeUrl(std::string_view url) {
  static constexpr const char* kUnsafe = " \"<>\\^`{|}";
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char ch = url[i];
    const auto c = static_cast<unsigned char>(ch);
    const bool strayPercent =
        c == '%' && (i + 2 >= url.size() || HexDigitValue(url[i + 1]) < 0 || HexDigitValue(url[i + 2]) < 0);
    if (c < 0x20 || c >= 0x7F || strayPercent || std::strchr(kUnsafe, c) != nullptr) {
      AppendEscape(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string DecodePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexDigitValue(text[i + 1]);
      const int lo = HexDigitValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace qvn
