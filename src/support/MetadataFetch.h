#pragma once
// Fetches of the server's metadata files, with or without signatures.
//
// Without a trusted-keys file the fetches are the plain ones of WebFetch. With
// one (signed mode) every file is fetched together with "<url>.sig" and taken
// only when the signature is sound (SignedMetadata.h), names the path asked
// for, is in force and is not older than the last one accepted for that path;
// anything else counts as a failed fetch. The Issued time accepted per path is
// kept in a small file of the data folder, so a replayed older file is
// refused in later runs too.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/SignedMetadata.h"

namespace qvn {

class WebFetch;

class MetadataTrust {
 public:
  // Unsigned mode: every fetch is a plain one.
  MetadataTrust() = default;
  // Signed mode when `trustedKeysFile` exists; `stateFile` keeps the Issued
  // time of the last signature accepted per path.
  static MetadataTrust FromFiles(const std::filesystem::path& trustedKeysFile,
                                 std::filesystem::path stateFile);
  // Signed mode with these keys (tests).
  static MetadataTrust WithKeys(std::vector<MakerPublicKey> keys, std::filesystem::path stateFile);

  bool Signed() const { return keys_.has_value(); }

  // The check of one fetched file; records the Issued time of an accepted one.
  [[nodiscard]] SignatureVerdict Check(std::string_view path, std::string_view content,
                                       std::string_view signatureFile);

  // Whether a package may be used: its SHA-256 must equal `expectedText`
  // (the update's or client.ini's "SHA256" value) when one is given, and one
  // must be given in signed mode. `received` gets the package's SHA-256 text
  // (empty when the file cannot be read).
  [[nodiscard]] bool PackageAccepted(std::string_view expectedText,
                                     const std::filesystem::path& package,
                                     std::string* received = nullptr) const;

  // Seconds since 1970, UTC; the system clock unless a test sets it.
  std::function<int64_t()> clock;

 private:
  int64_t Now() const;
  void LoadState();
  void SaveState() const;

  std::optional<std::vector<MakerPublicKey>> keys_;
  std::filesystem::path stateFile_;
  std::map<std::string, int64_t, std::less<>> lastIssued_;
};

// Whether a body fetched from path may be taken: always in unsigned mode; in
// signed mode only with its signature file (nullopt when that fetch failed)
// accepted by the check. A refused body is cleared. For fetches made apart
// from FetchMetadataText (several at once), checked in the order they are used.
[[nodiscard]] bool AcceptFetchedMetadata(MetadataTrust& trust, std::string_view path,
                                         std::string& body,
                                         const std::optional<std::string>& signature);

// Fetches baseUrl + path into memory (WebGetText without a limit), checked
// as described above.
[[nodiscard]] bool FetchMetadataText(const WebFetch& web, MetadataTrust& trust,
                                     std::string_view baseUrl, std::string_view path,
                                     std::string& body);

// The same, the body then replacing the file at `local` (WebGetToFile): the
// result is the fetch's and the check's alone, a file that cannot be written
// does not make it false.
[[nodiscard]] bool FetchMetadataToFile(const WebFetch& web, MetadataTrust& trust,
                                       std::string_view baseUrl, std::string_view path,
                                       const std::filesystem::path& local);

}  // namespace qvn
