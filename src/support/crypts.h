#pragma once
// The cipher of this system: Blowfish (64-bit blocks, 16 rounds) in four
// modes, a printable text form of the ciphertext, text-level encryption
// helpers, and the routine that turns the system's scrambled constants back
// into their texts. Pure computation: no files, no settings.
//
// Byte strings are std::string holding raw bytes; texts are UTF-8.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvn {

// Raised by the cipher: "Crypts #1" (no key), "Crypts #2" (chaining mode
// without IV), "Crypts #3" (empty key).
class EKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TBlowCore;  // key-dependent tables and the working block

class T_Blowfish {
 public:
  // Modes of chaining; any other value of Mode leaves blocks unchanged.
  static constexpr uint8_t kModeECB = 0;
  static constexpr uint8_t kModeCBC = 1;
  static constexpr uint8_t kModeCFB = 2;  // 64-bit feedback
  static constexpr uint8_t kModeOFB = 3;  // 64-bit feedback

  T_Blowfish();
  ~T_Blowfish();  // wipes the key material
  T_Blowfish(const T_Blowfish&) = delete;
  T_Blowfish& operator=(const T_Blowfish&) = delete;

  uint8_t Mode = kModeECB;
  // False: ciphertext is exchanged in the printable text form; true: raw bytes.
  bool BinaryOutput = false;

  bool KeySet() const { return keySet_; }
  bool IVSet() const { return ivSet_; }

  // Schedules the key (only its first 56 bytes count). An empty key raises
  // EKeyError("Crypts #3") and changes nothing.
  void SetKey(std::string_view key);
  // Folds the bytes into the 8-byte IV register (byte k is xor-ed into k mod 8).
  void SetIV(std::string_view iv);
  // Pads (1 to 8 bytes of value n), encrypts in the current mode, and encodes
  // as text unless BinaryOutput. Empty input gives an empty result.
  std::string EncryptString(std::string_view plain);
  // Decodes unless BinaryOutput, decrypts the whole blocks, drops the padding.
  // Fewer than 8 bytes give an empty result; a trailing partial block is dropped.
  std::string DecryptString(std::string_view cipher);
  // Wipes the key material and clears KeySet and IVSet.
  void Burn();

  // One raw 8-byte block in ECB (for checks against published vectors).
  // Needs a key (EKeyError "Crypts #1" otherwise).
  void EncryptBlock(std::array<uint8_t, 8>& block);
  void DecryptBlock(std::array<uint8_t, 8>& block);

 private:
  void CheckState() const;
  void EncryptStep(uint8_t* block);
  void DecryptStep(uint8_t* block);
  void ApplyKeyStream(std::array<uint8_t, 8>& block);

  std::unique_ptr<TBlowCore> core_;
  bool keySet_ = false;
  bool ivSet_ = false;
  std::array<uint8_t, 8> iv_{};
  std::array<uint8_t, 8> scratch_{};
};

// The printable form of ciphertext: three bytes become four characters of
// "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", no padding.
std::string EncodeCipherText(std::string_view bytes);
// The inverse. At the first character outside the alphabet decoding stops and
// the result is the bytes so far + "|DECRYPT ERROR #9: " + the character's code
// in decimal (the value of that byte).
std::string DecodeCipherText(std::string_view text);

// Text-level operations on the process's shared cipher (one per thread), in ECB
// with text output: set IV, set key, transform, wipe. text is UTF-8; it is
// taken as UTF-8 bytes when useUtf8, else as Windows-1252 bytes. ivText and
// keyText are byte strings. An empty keyText raises EKeyError("Crypts #3").
std::string EncryptText(std::string_view text, std::string_view ivText, std::string_view keyText,
                        bool useUtf8);
// Gives the plain text as UTF-8 (bytes read as UTF-8 when useUtf8, else as
// Windows-1252). A malformed ciphertext gives a wrong or empty text, no error.
std::string DecryptText(std::string_view text, std::string_view ivText, std::string_view keyText,
                        bool useUtf8);

// Turns a scrambled constant (hexadecimal digits) back into its text: reverse,
// read groups of 2-6 digits (by offset), subtract the offset, keep the low byte.
// Gives UTF-8 (bytes read as UTF-8 when useUtf8, else as Windows-1252).
std::string UnscrambleText(std::string_view scrambled, uint32_t offset, bool useUtf8);

// A constant of the system, kept only in scrambled form with its own offset.
struct ScrambledConstant {
  std::string_view scrambled;
  uint32_t offset;
};

// Key text of the settings store's enciphered values (7 characters).
extern const ScrambledConstant kSecretKeyConstant;
// Application ID (38 characters, in braces) of the product whose presence in
// the installed-product list lets messages addressed to its users through.
extern const ScrambledConstant kFilterProductConstant;
// Text (8 characters) that an e-mail address for the subscription must not
// contain; compared with the lower-cased address.
extern const ScrambledConstant kBarredMailConstant;

// UnscrambleText(constant, its offset, no UTF-8).
std::string Unscramble(const ScrambledConstant& constant);

}  // namespace qvn
