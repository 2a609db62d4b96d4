#include "base/CaseFold.h"

namespace qvn {
namespace {

// UTF-8 lead bytes of the two-byte sequences that hold capitals of Windows-1252.
constexpr unsigned char kLatin1Lead = 0xC3;    // U+00C0..U+00FF
constexpr unsigned char kLatinExtLead = 0xC5;  // U+0140..U+017F

// The small letter's second byte for a capital C3 xx (U+00C0..U+00DE but the
// multiplication sign U+00D7); 0 when xx is no such capital.
unsigned char SmallLatin1(unsigned char second) {
  return second >= 0x80 && second <= 0x9E && second != 0x97 ? static_cast<unsigned char>(second + 0x20) : 0;
}

// The capitals of Windows-1252 beyond Latin-1: Œ U+0152, Š U+0160 and Ž U+017D
// fold to the code point after them (same lead byte); Ÿ U+0178 folds to ÿ U+00FF.
void FoldLatinExt(unsigned char second, std::string& out, std::size_t at) {
  switch (second) {
    case 0x92:  // Œ
    case 0xA0:  // Š
    case 0xBD:  // Ž
      out[at + 1] = static_cast<char>(second + 1);
      break;
    case 0xB8:  // Ÿ
      out[at] = static_cast<char>(kLatin1Lead);
      out[at + 1] = static_cast<char>(0xBF);
      break;
    default:
      break;
  }
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Works on the bytes: the two lead bytes never occur inside another sequence
// (continuation bytes are 0x80..0xBF), so a byte-wise walk finds exactly the
// sequences to fold.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
      continue;
    }
    if (i + 1 >= out.size()) break;
    const auto second = static_cast<unsigned char>(out[i + 1]);
    if ((second & 0xC0) != 0x80) continue;  // not a two-byte sequence
    if (c == kLatin1Lead) {
      if (const unsigned char small = SmallLatin1(second)) out[i + 1] = static_cast<char>(small);
    } else if (c == kLatinExtLead) {
      FoldLatinExt(second, out, i);
    }
    ++i;
  }
  return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

bool LessIgnoringCase(std::string_view a, std::string_view b) { return FoldCase(a) < FoldCase(b); }

}  // namespace qvn
