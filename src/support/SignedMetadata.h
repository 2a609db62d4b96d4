#pragma once
// Detached signatures of the update server's metadata files (client.ini,
// layout.dat, update.ini, the message list, message texts).
//
// Beside each file `<file>.sig`, an INI text in one section "[Signature]":
//   Key      first 16 hexadecimal digits of the SHA-256 of the maker's public key
//   Path     the file's path relative to the server's base URL
//   Issued   when it was signed, UTC, "YYYY-MM-DDTHH:MM:SSZ"
//   Expires  when it stops being valid, same form
//   SHA256   SHA-256 of the file, 64 hexadecimal digits
//   Value    base64 of the Ed25519 signature over the lines Key, Path, Issued,
//            Expires and SHA256, in this order, each written "Name=value"
//            and ended by CR LF
// Keys are Ed25519 (OpenSSL): the maker's private key as PKCS#8 PEM, public
// keys as base64 of their 32 raw bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Sha256.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace qvn {

using MakerPublicKey = std::array<unsigned char, 32>;

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; blanks around the text are ignored; nothing
// for anything malformed.
[[nodiscard]] std::optional<std::string> Base64Decode(std::string_view text);

// The "Key" value naming a public key.
std::string MakerKeyId(const MakerPublicKey& key);
[[nodiscard]] std::optional<MakerPublicKey> ParseMakerPublicKey(std::string_view base64);

// The keys of a trusted-keys file: one base64 public key per line; empty
// lines and lines starting with "#" are ignored, and so is a line that is no
// key. Nothing when no file exists at the path (the client then works
// without signatures); a file that exists but cannot be read, or holds no
// key, gives an empty list, which trusts nothing.
[[nodiscard]] std::optional<std::vector<MakerPublicKey>> LoadTrustedKeys(const std::filesystem::path& path);

// Seconds since 1970 (UTC) as "YYYY-MM-DDTHH:MM:SSZ" and back; the parser
// takes exactly that form.
std::string FormatUtcTime(int64_t seconds);
[[nodiscard]] std::optional<int64_t> ParseUtcTime(std::string_view text);

struct MetadataSignature {
  std::string key;
  std::string path;
  int64_t issued = 0;
  int64_t expires = 0;
  Sha256Digest sha256{};
  std::string value;  // 64 raw signature bytes

  // The signed lines.
  std::string SignedText() const;
  // The whole .sig file.
  std::string FileText() const;
};

// Nothing when a field is missing or malformed.
[[nodiscard]] std::optional<MetadataSignature> ParseMetadataSignature(std::string_view bytes);

// The maker's private key.
class MakerKey {
 public:
  [[nodiscard]] static std::optional<MakerKey> Generate();
  // Reads a PKCS#8 PEM file holding an Ed25519 key.
  [[nodiscard]] static std::optional<MakerKey> Load(const std::filesystem::path& pemFile);
  // Writes the key as PKCS#8 PEM, permission bits 0600, replacing no file.
  [[nodiscard]] bool SavePem(const std::filesystem::path& pemFile) const;
  MakerPublicKey PublicKey() const;
  // The signature file for `content` published under `path`.
  [[nodiscard]] std::optional<std::string> Sign(std::string_view path, std::string_view content, int64_t issued,
                                  int64_t expires) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit MakerKey(EVP_PKEY* key) : key_(key) {}
  std::unique_ptr<EVP_PKEY, Free> key_;
};

enum class SignatureVerdict {
  Accepted,
  Malformed,     // not a signature file
  UnknownKey,    // signed by a key that is not trusted
  WrongPath,     // signed for another file
  WrongHash,     // the file is not the one signed
  BadSignature,  // the signature does not verify
  NotYetValid,   // issued in the future (beyond the allowed clock skew)
  Expired,
  Replayed,      // older than a signature accepted before for the same path
};

// Clock difference tolerated between the maker's and the client's clocks.
inline constexpr int64_t kSignatureClockSkew = 5 * 60;

// Checks `content`, fetched as `requestedPath`, against its signature file.
// `lastIssued` is the Issued time of the last signature accepted for the path.
// On acceptance `issued` receives the signature's Issued time.
[[nodiscard]] SignatureVerdict VerifyMetadataSignature(
    const std::vector<MakerPublicKey>& trusted, std::string_view signatureFile,
    std::string_view requestedPath, std::string_view content, int64_t now,
    std::optional<int64_t> lastIssued, int64_t* issued = nullptr);

const char* ToString(SignatureVerdict verdict);

}  // namespace qvn
