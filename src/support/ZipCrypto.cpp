#include "support/ZipCrypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/Crc32.h"

namespace qvn {

PkwareDecryptor::PkwareDecryptor(const std::string& password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (unsigned char c : password) Update(c);
}

void PkwareDecryptor::Update(unsigned char plain) {
  keys_[0] = CrcUpdateByte(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = CrcUpdateByte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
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
  // The counter is a 128-bit little-endian number, starting at 1.
  uint64_t counterLow = 0;
  uint64_t counterHigh = 0;
  unsigned char keystream[16] = {};
  size_t keystreamUsed = 16;  // bytes of `keystream` already consumed
  // Counter blocks, encrypted in place into keystream; a span small enough to
  // stay in the first-level cache between the cipher and the XOR.
  static constexpr size_t kStreamSpan = 16 * 1024;
  alignas(64) unsigned char stream[kStreamSpan];

  ~State() {
    EVP_MAC_CTX_free(macContext);
    EVP_MAC_free(mac);
    EVP_CIPHER_CTX_free(cipher);
  }

  // Sets up cipher and MAC from the derived keys; restarts the counter.
  bool Start(const unsigned char* derived, size_t keySize);
  bool Authenticate(const unsigned char* data, size_t length);
  // data ^= the next length bytes of the keystream.
  bool ApplyKeystream(unsigned char* data, size_t length);
  bool FinalCode(unsigned char (&code)[EVP_MAX_MD_SIZE]);

  // Writes the next `blocks` counter values to `out`, 16 bytes each.
  void NextCounters(unsigned char* out, size_t blocks) {
    uint64_t low = counterLow, high = counterHigh;
    for (size_t b = 0; b < blocks; ++b, out += 16) {
      if (++low == 0) ++high;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &low, 8);
        std::memcpy(out + 8, &high, 8);
      } else {
        for (int i = 0; i < 8; ++i) {
          out[i] = static_cast<unsigned char>(low >> (8 * i));
          out[8 + i] = static_cast<unsigned char>(high >> (8 * i));
        }
      }
    }
    counterLow = low;
    counterHigh = high;
  }
};

namespace {

// data ^= stream, 64 bytes at a time where it can.
void XorInto(unsigned char* data, const unsigned char* stream, size_t length) {
  using Lane = uint64_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 64 <= length; i += 64) {
    Lane a[4], b[4];
    std::memcpy(a, data + i, 64);
    std::memcpy(b, stream + i, 64);
    for (int k = 0; k < 4; ++k) a[k] ^= b[k];
    std::memcpy(data + i, a, 64);
  }
  for (; i + 8 <= length; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, stream + i, 8);
    a ^= b;
    std::memcpy(data + i, &a, 8);
  }
  for (; i < length; ++i) data[i] ^= stream[i];
}

}  // namespace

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

namespace {

// PBKDF2 output for a strength: encryption key, authentication key, verifier.
// Gives the key size, 0 when the strength is unknown or the derivation fails.
size_t DeriveAesKeys(const std::string& password, unsigned strength, const unsigned char* salt,
                     unsigned char (&derived)[2 * 32 + AesDecryptor::kVerifierSize]) {
  const size_t saltSize = AesDecryptor::SaltSize(strength);
  if (saltSize == 0) return 0;
  const size_t keySize = saltSize * 2;  // 16, 24, 32
  const size_t derivedSize = 2 * keySize + AesDecryptor::kVerifierSize;
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), 1000, static_cast<int>(derivedSize),
                             derived) != 1) {
    return 0;
  }
  return keySize;
}

}  // namespace

bool AesDecryptor::State::Start(const unsigned char* derived, size_t keySize) {
  const EVP_CIPHER* aes = keySize == 16   ? EVP_aes_128_ecb()
                          : keySize == 24 ? EVP_aes_192_ecb()
                                          : EVP_aes_256_ecb();
  cipher = EVP_CIPHER_CTX_new();
  mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  macContext = mac ? EVP_MAC_CTX_new(mac) : nullptr;
  char digest[] = "SHA1";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  const bool ready = cipher && macContext &&
                     EVP_EncryptInit_ex(cipher, aes, nullptr, derived, nullptr) == 1 &&
                     EVP_CIPHER_CTX_set_padding(cipher, 0) == 1 &&
                     EVP_MAC_init(macContext, derived + keySize, keySize, params) == 1;
  counterLow = counterHigh = 0;
  keystreamUsed = 16;
  return ready;
}

bool AesDecryptor::State::Authenticate(const unsigned char* data, size_t length) {
  return macContext && EVP_MAC_update(macContext, data, length) == 1;
}

bool AesDecryptor::State::ApplyKeystream(unsigned char* data, size_t length) {
  if (!cipher) return false;
  // Use up a partly consumed keystream block first.
  while (length > 0 && keystreamUsed < 16) {
    *data++ ^= keystream[keystreamUsed++];
    --length;
  }
  while (length > 0) {
    const size_t span = std::min(length, kStreamSpan);
    const size_t blocks = (span + 15) / 16;
    NextCounters(stream, blocks);
    int produced = 0;
    if (EVP_EncryptUpdate(cipher, stream, &produced, stream, static_cast<int>(blocks * 16)) != 1 ||
        produced != static_cast<int>(blocks * 16)) {
      return false;
    }
    XorInto(data, stream, span);
    const size_t rest = blocks * 16 - span;  // unused keystream of the last block
    if (rest > 0) {
      std::memcpy(keystream, &stream[blocks * 16 - 16], 16);
      keystreamUsed = 16 - rest;
    }
    data += span;
    length -= span;
  }
  return true;
}

bool AesDecryptor::State::FinalCode(unsigned char (&code)[EVP_MAX_MD_SIZE]) {
  size_t macSize = 0;
  return macContext && EVP_MAC_final(macContext, code, &macSize, sizeof code) == 1 &&
         macSize >= kAuthCodeSize;
}

bool AesDecryptor::Init(const std::string& password, unsigned strength, const unsigned char* salt,
                        const unsigned char* verifier) {
  unsigned char derived[2 * 32 + kVerifierSize];
  const size_t keySize = DeriveAesKeys(password, strength, salt, derived);
  const bool match =
      keySize != 0 && CRYPTO_memcmp(derived + 2 * keySize, verifier, kVerifierSize) == 0;
  const bool ready = match && state_->Start(derived, keySize);
  OPENSSL_cleanse(derived, sizeof derived);
  return ready;
}

bool AesDecryptor::Decrypt(unsigned char* data, size_t length) {
  return state_->Authenticate(data, length) && state_->ApplyKeystream(data, length);
}

bool AesDecryptor::Verify(const unsigned char* code) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  return state_->FinalCode(mac) && CRYPTO_memcmp(mac, code, kAuthCodeSize) == 0;
}

// ---------------------------------------------------------------------------

AesEncryptor::AesEncryptor() = default;
AesEncryptor::~AesEncryptor() = default;

AesDecryptor::State* AesEncryptor::Core() const { return core_.state_.get(); }

bool AesEncryptor::Init(const std::string& password, unsigned strength, const unsigned char* salt,
                        unsigned char* verifier) {
  unsigned char derived[2 * 32 + AesDecryptor::kVerifierSize];
  const size_t keySize = DeriveAesKeys(password, strength, salt, derived);
  bool ready = keySize != 0 && Core()->Start(derived, keySize);
  if (ready) std::memcpy(verifier, derived + 2 * keySize, AesDecryptor::kVerifierSize);
  OPENSSL_cleanse(derived, sizeof derived);
  return ready;
}

bool AesEncryptor::Encrypt(unsigned char* data, size_t length) {
  return Core()->ApplyKeystream(data, length) && Core()->Authenticate(data, length);
}

bool AesEncryptor::Finish(unsigned char* code) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  if (!Core()->FinalCode(mac)) return false;
  std::memcpy(code, mac, AesDecryptor::kAuthCodeSize);
  return true;
}

}  // namespace qvn
