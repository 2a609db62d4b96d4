#include "support/TextUtil.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "base/DateTime.h"
#include "base/Hex.h"
#include "base/TextCodec.h"

namespace qvn {
namespace {

// Length in bytes of the UTF-8 sequence starting with this byte (1 for a
// continuation or malformed byte, so that every byte is visited once).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

bool IsValidMailAddress(std::string_view text) {
  const std::u16string t = Utf8ToUtf16(text);
  const auto at = t.find(u'@');
  const auto dot = t.find(u'.');
  const long a = at == std::u16string::npos ? 0 : static_cast<long>(at) + 1;
  const long d = dot == std::u16string::npos ? 0 : static_cast<long>(dot) + 1;
  return a > 1 && d > 1 && std::labs(d - a) > 2 && t.find_first_of(u"/\\") == std::u16string::npos &&
         t.size() >= 6;
}

std::string ChoosePlural(int64_t count, std::string_view singular, std::string_view plural) {
  return std::string(count == 1 ? singular : plural);
}

std::u16string ReverseText(std::u16string_view text) { return std::u16string(text.rbegin(), text.rend()); }

std::string ReverseText(std::string_view text) {
  const auto chars = Characters(text);
  std::string out;
  out.reserve(text.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out.append(*it);
  return out;
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  const auto remove = Characters(chars);
  std::string out;
  for (const std::string_view c : Characters(text)) {
    if (std::find(remove.begin(), remove.end(), c) == remove.end()) out.append(c);
  }
  return out;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));  // the text did not end with a separator
      break;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (start == text.size()) break;
  }
  return pieces;
}

bool SameTextNoCase(std::string_view a, std::string_view b) { return UpperAscii(a) == UpperAscii(b); }

std::optional<int64_t> HexToInt(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const auto value = ParseHexDigits(text, 16);
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

int CurrentDay() { return DecodeDateTime(Now()).day; }
int CurrentMonth() { return DecodeDateTime(Now()).month; }
int CurrentYear() { return DecodeDateTime(Now()).year; }

}  // namespace qvn
