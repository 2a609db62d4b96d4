#include "support/ZipCrypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>

namespace qvn {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t CrcByte(uint32_t crc, unsigned char b) { return kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8); }

}  // namespace

PkwareDecryptor::PkwareDecryptor(const std::string& password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (unsigned char c : password) Update(c);
}

void PkwareDecryptor::Update(unsigned char plain) {
  keys_[0] = CrcByte(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = CrcByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}

void PkwareDecryptor::Decrypt(unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint32_t temp = (keys_[2] | 2) & 0xFFFF;
    data[i] ^= static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
    Update(data[i]);
  }
}

bool PkwareDecryptor::CheckHeader(const unsigned char* header, unsigned char checkByte) {
  unsigned char plain[kHeaderSize];
  std::memcpy(plain, header, kHeaderSize);
  Decrypt(plain, kHeaderSize);
  return plain[kHeaderSize - 1] == checkByte;
}

// ---------------------------------------------------------------------------

struct AesDecryptor::State {
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* macContext = nullptr;
  unsigned char counter[16] = {};
  unsigned char keystream[16] = {};
  size_t keystreamUsed = 16;  // bytes of `keystream` already consumed
  std::vector<unsigned char> counters;
  std::vector<unsigned char> stream;

  ~State() {
    EVP_MAC_CTX_free(macContext);
    EVP_MAC_free(mac);
    EVP_CIPHER_CTX_free(cipher);
  }

  // The counter is a 128-bit little-endian number, starting at 1.
  void NextCounter() {
    for (unsigned char& b : counter) {
      if (++b != 0) break;
    }
  }
};

size_t AesDecryptor::SaltSize(unsigned strength) {
  switch (strength) {
    case 1: return 8;
    case 2: return 12;
    case 3: return 16;
    default: return 0;
  }
}

AesDecryptor::AesDecryptor() : state_(std::make_unique<State>()) {}
AesDecryptor::~AesDecryptor() = default;

bool AesDecryptor::Init(const std::string& password, unsigned strength, const unsigned char* salt,
                        const unsigned char* verifier) {
  const size_t saltSize = SaltSize(strength);
  if (saltSize == 0) return false;
  const size_t keySize = saltSize * 2;  // 16, 24, 32
  unsigned char derived[2 * 32 + kVerifierSize];
  const size_t derivedSize = 2 * keySize + kVerifierSize;
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), 1000, static_cast<int>(derivedSize),
                             derived) != 1) {
    return false;
  }
  const bool match = CRYPTO_memcmp(derived + 2 * keySize, verifier, kVerifierSize) == 0;
  if (match) {
    const EVP_CIPHER* aes = keySize == 16   ? EVP_aes_128_ecb()
                            : keySize == 24 ? EVP_aes_192_ecb()
                                            : EVP_aes_256_ecb();
    State& s = *state_;
    s.cipher = EVP_CIPHER_CTX_new();
    s.mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    s.macContext = s.mac ? EVP_MAC_CTX_new(s.mac) : nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    const bool ready = s.cipher && s.macContext &&
                       EVP_EncryptInit_ex(s.cipher, aes, nullptr, derived, nullptr) == 1 &&
                       EVP_CIPHER_CTX_set_padding(s.cipher, 0) == 1 &&
                       EVP_MAC_init(s.macContext, derived + keySize, keySize, params) == 1;
    OPENSSL_cleanse(derived, sizeof derived);
    if (!ready) return false;
    std::memset(s.counter, 0, sizeof s.counter);
    s.keystreamUsed = 16;
    return true;
  }
  OPENSSL_cleanse(derived, sizeof derived);
  return false;
}

bool AesDecryptor::Decrypt(unsigned char* data, size_t length) {
  State& s = *state_;
  if (!s.cipher || EVP_MAC_update(s.macContext, data, length) != 1) return false;
  // Use up a partly consumed keystream block first.
  while (length > 0 && s.keystreamUsed < 16) {
    *data++ ^= s.keystream[s.keystreamUsed++];
    --length;
  }
  const size_t blocks = (length + 15) / 16;
  if (blocks == 0) return true;
  s.counters.resize(blocks * 16);
  s.stream.resize(blocks * 16);
  for (size_t b = 0; b < blocks; ++b) {
    s.NextCounter();
    std::memcpy(&s.counters[b * 16], s.counter, 16);
  }
  int produced = 0;
  if (EVP_EncryptUpdate(s.cipher, s.stream.data(), &produced, s.counters.data(),
                        static_cast<int>(blocks * 16)) != 1 ||
      produced != static_cast<int>(blocks * 16)) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) data[i] ^= s.stream[i];
  const size_t rest = blocks * 16 - length;  // unused keystream of the last block
  if (rest > 0) {
    std::memcpy(s.keystream, &s.stream[blocks * 16 - 16], 16);
    s.keystreamUsed = 16 - rest;
  }
  return true;
}

bool AesDecryptor::Verify(const unsigned char* code) {
  State& s = *state_;
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t macSize = 0;
  if (!s.macContext || EVP_MAC_final(s.macContext, mac, &macSize, sizeof mac) != 1 ||
      macSize < kAuthCodeSize) {
    return false;
  }
  return CRYPTO_memcmp(mac, code, kAuthCodeSize) == 0;
}

}  // namespace qvn
