#pragma once
// Encryption of ZIP members: decryption of the traditional PKWARE stream cipher,
// and WinZip AES both ways (AES in counter mode with a little-endian counter,
// keys derived by PBKDF2-HMAC-SHA1, authenticated by HMAC-SHA1 over the
// encrypted data).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvn {

// Traditional PKWARE encryption. The 12-byte header that precedes the data is
// decrypted by CheckHeader, which also tells whether the password fits.
class PkwareDecryptor {
 public:
  explicit PkwareDecryptor(const std::string& password);
  static constexpr size_t kHeaderSize = 12;
  // Decrypts the header; true when its last byte equals `checkByte` (the high
  // byte of the CRC-32, or of the DOS time when the member has a data descriptor).
  [[nodiscard]] bool CheckHeader(const unsigned char* header, unsigned char checkByte);
  void Decrypt(unsigned char* data, size_t length);

 private:
  void Update(unsigned char plain);
  uint32_t keys_[3];
};

// WinZip AES (AE-1 and AE-2).
class AesDecryptor {
 public:
  static constexpr size_t kVerifierSize = 2;
  static constexpr size_t kAuthCodeSize = 10;
  // Salt length for strength 1, 2, 3 (128, 192, 256-bit keys); 0 for others.
  static size_t SaltSize(unsigned strength);

  AesDecryptor();
  ~AesDecryptor();
  AesDecryptor(const AesDecryptor&) = delete;
  AesDecryptor& operator=(const AesDecryptor&) = delete;

  // Derives the keys from password and salt; false when the derived password
  // verification value differs from `verifier` (wrong password) or the crypto
  // library fails.
  [[nodiscard]] bool Init(const std::string& password, unsigned strength, const unsigned char* salt,
                          const unsigned char* verifier);
  // Authenticates and decrypts `length` bytes in place. Chunks may have any length.
  [[nodiscard]] bool Decrypt(unsigned char* data, size_t length);
  // True when the first 10 bytes of the HMAC over all data equal `code`.
  [[nodiscard]] bool Verify(const unsigned char* code);

 private:
  struct State;
  std::unique_ptr<State> state_;
  friend class AesEncryptor;
};

// WinZip AES encryption (AE-2 as written by the package writer).
class AesEncryptor {
 public:
  AesEncryptor();
  ~AesEncryptor();
  AesEncryptor(const AesEncryptor&) = delete;
  AesEncryptor& operator=(const AesEncryptor&) = delete;

  // Derives the keys from password and salt (AesDecryptor::SaltSize(strength)
  // bytes) and gives the 2-byte password verification value in `verifier`.
  [[nodiscard]] bool Init(const std::string& password, unsigned strength, const unsigned char* salt,
                          unsigned char* verifier);
  // Encrypts `length` bytes in place and authenticates the result.
  [[nodiscard]] bool Encrypt(unsigned char* data, size_t length);
  // The 10-byte authentication code over everything encrypted.
  [[nodiscard]] bool Finish(unsigned char* code);

 private:
  AesDecryptor::State* Core() const;
  AesDecryptor core_;
};

}  // namespace qvn
