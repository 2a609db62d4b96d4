#include "support/crypts.h"

#include <algorithm>
#include <cstring>

#include "support/BlowfishTables.h"
#include "base/TextCodec.h"

namespace qvn {

struct TBlowCore {
  uint32_t P[18];
  uint32_t S[4][256];
  uint32_t L = 0;
  uint32_t R = 0;

  uint32_t F(uint32_t x) const {
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
  }

  // The sixteen rounds and the final whitening. Deciphering runs the same
  // network with the subkeys taken in reverse order.
  template <bool kReverse>
  void Rounds(uint32_t& left, uint32_t& right) const {
    const auto subkey = [this](int i) { return P[kReverse ? 17 - i : i]; };
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
      l ^= subkey(i);
      r ^= F(l);
      std::swap(l, r);
    }
    std::swap(l, r);
    right = r ^ subkey(16);
    left = l ^ subkey(17);
  }

  void Encipher(uint32_t& left, uint32_t& right) const { Rounds<false>(left, right); }

  void LoadInitial() {
    std::copy_n(kBlowfishInit.begin(), 18, P);
    for (int box = 0; box < 4; ++box) {
      std::copy_n(kBlowfishInit.begin() + 18 + box * 256, 256, S[box]);
    }
  }

  void Wipe() {
    volatile uint32_t* words = P;
    for (std::size_t i = 0; i < 18; ++i) words[i] = 0;
    volatile uint32_t* boxes = &S[0][0];
    for (std::size_t i = 0; i < 4 * 256; ++i) boxes[i] = 0;
    L = R = 0;
  }
};

namespace {

constexpr std::string_view kAlphabet =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kBurnText = "wipe";
constexpr std::size_t kMaxKeyBytes = 56;

uint32_t LoadWord(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void StoreWord(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

// Passes the block (two big-endian words) through the core in one direction;
// the core's L and R registers hold the result afterwards.
template <bool kDecipher>
void RunBlock(TBlowCore& core, std::array<uint8_t, 8>& block) {
  core.L = LoadWord(block.data());
  core.R = LoadWord(block.data() + 4);
  core.Rounds<kDecipher>(core.L, core.R);
  StoreWord(core.L, block.data());
  StoreWord(core.R, block.data() + 4);
}

void XorInto(uint8_t* target, const uint8_t* other) {
  for (int i = 0; i < 8; ++i) target[i] ^= other[i];
}

int AlphabetValue(unsigned char c) {
  if (c == '+') return 0;
  if (c == '-') return 1;
  if (c >= '0' && c <= '9') return c - '0' + 2;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 12;
  if (c >= 'a' && c <= 'z') return c - 'a' + 38;
  return -1;
}

// Bytes that are meant to be UTF-8, as valid UTF-8 (malformed bytes are read
// as Windows-1252 characters).
std::string FromUtf8Bytes(std::string_view bytes) { return Utf16ToUtf8(Utf8ToUtf16(bytes)); }

std::string BytesToText(std::string_view bytes, bool useUtf8) {
  return useUtf8 ? FromUtf8Bytes(bytes) : Cp1252ToUtf8(bytes);
}

std::string TextToBytes(std::string_view text, bool useUtf8) {
  return useUtf8 ? std::string(text) : Utf8ToCp1252(text);
}

// The process's shared cipher. Every text operation keys it, uses it and wipes
// it; one instance per thread keeps two threads from interleaving on it.
T_Blowfish& SharedCipher() {
  thread_local T_Blowfish cipher;
  return cipher;
}

int HexDigitOrZero(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

std::size_t GroupLength(uint32_t offset) {
  if (offset == 0) return 2;
  if (offset <= 3840) return 3;
  if (offset <= 65280) return 4;
  if (offset <= 1048320) return 5;
  return 6;
}

}  // namespace

// ---------------------------------------------------------------- T_Blowfish

T_Blowfish::T_Blowfish() : core_(std::make_unique<TBlowCore>()) { core_->Wipe(); }

T_Blowfish::~T_Blowfish() { Burn(); }

void T_Blowfish::SetKey(std::string_view key) {
  if (key.empty()) throw EKeyError("Crypts #3");
  if (key.size() > kMaxKeyBytes) key = key.substr(0, kMaxKeyBytes);
  scratch_.fill(0);
  core_->L = core_->R = 0;
  core_->LoadInitial();
  const std::size_t n = key.size();
  std::size_t j = 0;
  for (uint32_t& p : core_->P) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | static_cast<unsigned char>(key[(j + k) % n]);
    }
    p ^= word;
    j = (j + 4) % n;
  }
  uint32_t l = 0, r = 0;
  for (std::size_t i = 0; i < 18; i += 2) {
    core_->Encipher(l, r);
    core_->P[i] = l;
    core_->P[i + 1] = r;
  }
  for (auto& box : core_->S) {
    for (std::size_t i = 0; i < 256; i += 2) {
      core_->Encipher(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
  keySet_ = true;
}

void T_Blowfish::SetIV(std::string_view iv) {
  iv_.fill(0);
  for (std::size_t k = 0; k < iv.size(); ++k) iv_[k % 8] ^= static_cast<uint8_t>(iv[k]);
  ivSet_ = true;
}

void T_Blowfish::Burn() {
  SetIV(kBurnText);
  SetKey(kBurnText);
  core_->Wipe();
  iv_.fill(0);
  scratch_.fill(0);
  keySet_ = false;
  ivSet_ = false;
}

void T_Blowfish::CheckState() const {
  if (!keySet_) throw EKeyError("Crypts #1");
  if (Mode != kModeECB && !ivSet_) throw EKeyError("Crypts #2");
}

void T_Blowfish::EncryptBlock(std::array<uint8_t, 8>& block) {
  if (!keySet_) throw EKeyError("Crypts #1");
  RunBlock<false>(*core_, block);
}

void T_Blowfish::DecryptBlock(std::array<uint8_t, 8>& block) {
  if (!keySet_) throw EKeyError("Crypts #1");
  RunBlock<true>(*core_, block);
}

// CFB and OFB: the next key stream block is the enciphered IV register, which
// is xor-ed into the data block; both directions use it alike.
void T_Blowfish::ApplyKeyStream(std::array<uint8_t, 8>& block) {
  EncryptBlock(iv_);
  XorInto(block.data(), iv_.data());
}

void T_Blowfish::EncryptStep(uint8_t* b) {
  std::array<uint8_t, 8> block;
  std::copy_n(b, 8, block.begin());
  switch (Mode) {
    case kModeECB:
      EncryptBlock(block);
      break;
    case kModeCBC:
      XorInto(block.data(), iv_.data());
      EncryptBlock(block);
      iv_ = block;
      break;
    case kModeCFB:
      ApplyKeyStream(block);
      iv_ = block;
      break;
    case kModeOFB:
      ApplyKeyStream(block);
      break;
    default:
      break;
  }
  std::copy(block.begin(), block.end(), b);
}

void T_Blowfish::DecryptStep(uint8_t* b) {
  std::array<uint8_t, 8> block;
  std::copy_n(b, 8, block.begin());
  switch (Mode) {
    case kModeECB:
      DecryptBlock(block);
      break;
    case kModeCBC:
      scratch_ = block;
      DecryptBlock(block);
      XorInto(block.data(), iv_.data());
      iv_ = scratch_;
      break;
    case kModeCFB:
      scratch_ = block;
      ApplyKeyStream(block);
      iv_ = scratch_;
      break;
    case kModeOFB:
      ApplyKeyStream(block);
      break;
    default:
      break;
  }
  std::copy(block.begin(), block.end(), b);
}

std::string T_Blowfish::EncryptString(std::string_view plain) {
  CheckState();
  if (plain.empty()) return {};
  const std::size_t pad = 8 - plain.size() % 8;
  std::string data(plain);
  data.append(pad, static_cast<char>(pad));
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  for (std::size_t i = 0; i < data.size(); i += 8) EncryptStep(bytes + i);
  return BinaryOutput ? data : EncodeCipherText(data);
}

std::string T_Blowfish::DecryptString(std::string_view cipher) {
  CheckState();
  if (cipher.empty()) return {};
  std::string data = BinaryOutput ? std::string(cipher) : DecodeCipherText(cipher);
  if (data.size() < 8) return {};
  data.resize(data.size() - data.size() % 8);  // a trailing partial block has no meaning
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  for (std::size_t i = 0; i < data.size(); i += 8) DecryptStep(bytes + i);
  const auto n = static_cast<unsigned char>(data.back());
  data.resize(data.size() - ((n >= 1 && n <= 8) ? n : 1));
  return data;
}

// ---------------------------------------------------------------- text form

std::string EncodeCipherText(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const std::size_t left = bytes.size() - i;
    const auto b1 = left > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const auto b2 = left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    out.push_back(kAlphabet[b0 >> 2]);
    out.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    if (left > 1) out.push_back(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
    if (left > 2) out.push_back(kAlphabet[b2 & 63]);
  }
  return out;
}

std::string DecodeCipherText(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4 + 1);
  int prev = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int v = AlphabetValue(c);
    if (v < 0) {
      out += "|DECRYPT ERROR #9: ";
      out += std::to_string(c);
      return out;
    }
    switch (i % 4) {
      case 1:
        out.push_back(static_cast<char>(((prev << 2) | (v >> 4)) & 0xFF));
        break;
      case 2:
        out.push_back(static_cast<char>((((prev & 15) << 4) | (v >> 2)) & 0xFF));
        break;
      case 3:
        out.push_back(static_cast<char>((((prev & 3) << 6) | v) & 0xFF));
        break;
      default:
        break;
    }
    prev = v;
  }
  return out;
}

// ---------------------------------------------------------------- text operations

std::string EncryptText(std::string_view text, std::string_view ivText, std::string_view keyText,
                        bool useUtf8) {
  const std::string plain = TextToBytes(text, useUtf8);
  T_Blowfish& cipher = SharedCipher();
  cipher.SetIV(ivText);
  cipher.SetKey(keyText);
  std::string result = cipher.EncryptString(plain);
  cipher.Burn();
  return result;  // alphabet characters only
}

std::string DecryptText(std::string_view text, std::string_view ivText, std::string_view keyText,
                        bool useUtf8) {
  const std::string data = Utf8ToCp1252(text);
  T_Blowfish& cipher = SharedCipher();
  cipher.SetIV(ivText);
  cipher.SetKey(keyText);
  const std::string plain = cipher.DecryptString(data);
  cipher.Burn();
  return BytesToText(plain, useUtf8);
}

std::string UnscrambleText(std::string_view scrambled, uint32_t offset, bool useUtf8) {
  std::u16string units = Utf8ToUtf16(scrambled);
  std::reverse(units.begin(), units.end());
  const std::size_t g = GroupLength(offset);
  std::string bytes;
  uint32_t value = 0;
  std::size_t count = 0;
  for (char16_t c : units) {
    value = value * 16 + static_cast<uint32_t>(HexDigitOrZero(c));
    if (++count == g) {
      bytes.push_back(static_cast<char>((value - offset) & 0xFF));
      value = 0;
      count = 0;
    }
  }
  return BytesToText(bytes, useUtf8);
}

std::string Unscramble(const ScrambledConstant& constant) {
  return UnscrambleText(constant.scrambled, constant.offset, false);
}

// ---------------------------------------------------------------- constants

const ScrambledConstant kSecretKeyConstant{"C3DD2D61DF0DA2D63DE2D", 3272};
const ScrambledConstant kFilterProductConstant{
    "2EB669B69AB699B68AB669B68AB6BAB669B6AAB699B699B6C9B629B67AB67AB689B67AB629B6"
    "7AB6E9B6AAB699B629B669B669B68AB679B629B699B6D9B6A9B679B67AB68AB6BAB6A9B60EB6",
    27493};
const ScrambledConstant kBarredMailConstant{"D1E12EE1E52EB1E01EA1EFED", 3503};

}  // namespace qvn
