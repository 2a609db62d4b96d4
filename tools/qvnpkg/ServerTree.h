#pragma once
// What the publishing verbs share: their options, the server tree they write
// into, and the writing of metadata files with their signatures.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Verbs.h"
#include "support/SignedMetadata.h"

namespace qvnpkg {

// "--name value" options and "--flag" switches. Parse gives an error text
// for an unknown option, a missing value or a missing required option.
class Options {
 public:
  Options(std::set<std::string> valued, std::set<std::string> flags, std::set<std::string> required)
      : valued_(std::move(valued)), flags_(std::move(flags)), required_(std::move(required)) {}
  [[nodiscard]] std::optional<std::string> Parse(const Args& args);
  std::string Get(const std::string& name, const std::string& fallback = {}) const;
  bool Has(const std::string& name) const { return values_.count(name) > 0; }

 private:
  std::set<std::string> valued_, flags_, required_;
  std::map<std::string, std::string> values_;
};

// Default validity of a signature, in days.
inline constexpr int kDefaultValidityDays = 30;

// The server tree being published to, with the maker's key when signing.
class ServerTree {
 public:
  // Reads the key (--key) and the validity (--days) from the options; the
  // error text when either is unusable.
  [[nodiscard]] std::optional<std::string> Open(const Options& options);

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path PathOf(const std::string& relative) const { return root_ / relative; }
  bool Signing() const { return key_.has_value(); }

  // Replaces the file at the relative path (folders made as needed) and, when
  // signing, its "<file>.sig". False after printing what failed.
  [[nodiscard]] bool WriteMetadata(const std::string& relative, const std::string& bytes) const;
  // Writes "<file>.sig" for the file's current content.
  [[nodiscard]] bool Sign(const std::string& relative, const std::string& bytes) const;
  // Removes the file and its signature; true when neither is left.
  [[nodiscard]] bool Remove(const std::string& relative) const;

 private:
  std::filesystem::path root_;
  std::optional<qvn::MakerKey> key_;
  int days_ = kDefaultValidityDays;
};

// An INI text as the server's files are written: sections and keys in the
// order given, CR LF line ends, Windows-1252 (text is given in UTF-8).
class IniText {
 public:
  void Section(const std::string& name);
  void Key(const std::string& name, const std::string& value);
  std::string Bytes() const;

 private:
  std::string text_;
};

// Seconds since 1970 now.
int64_t NowSeconds();

// "YYYY-MM-DD" (or today when empty) as year, month, day; nothing when invalid.
std::optional<std::tuple<int, int, int>> ParseDay(const std::string& text);

// The regular files directly in the folder, sorted by name; nothing (with a
// message printed) when the folder cannot be read or holds anything else.
std::optional<std::vector<std::filesystem::path>> FilesToPublish(const std::filesystem::path& folder);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::filesystem::path& file);

// Prints "qvnpkg: MESSAGE" on standard error and gives 1 (the operation failed).
int Failed(const std::string& message);

}  // namespace qvnpkg
