#pragma once
// Reader for INI files as the server writes them (Windows-1252, CR LF): the
// part of the Windows profile service this system relies on.
//
// Sections ("[name]") and keys ("key=value") compare without regard to case
// (ASCII and Latin-1 letters); blanks around names and values are dropped; a
// value fully enclosed in matching double or single quotes loses them. The
// first occurrence of a key wins, also across repeated sections of one name.
// Lines end at CR LF, CR or LF; lines before the first section, lines without
// "=" and lines starting with ";" are ignored. At most kMaxBytes of a file are
// read, so neither a huge file nor binary garbage can do harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvn {

class IniFile {
 public:
  static constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;

  IniFile() = default;
  // Parses the file once; a missing or unreadable file gives an empty IniFile.
  static IniFile Load(std::string_view path);
  // Parses Windows-1252 bytes already in memory.
  static IniFile Parse(std::string_view bytes);

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The key's value; the default when section or key is missing.
  std::string ReadText(std::string_view section, std::string_view key,
                       std::string_view defaultValue = {}) const;
  // Optional sign and the leading decimal digits of the value (saturated to
  // the 32-bit range); the default when there are no digits or no key.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // Section names in file order, each once (its first spelling).
  std::vector<std::string> SectionNames() const;
  // Key names of the section in file order, each once.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Removes every section of that name with its keys from the file on disk,
  // keeping all other lines byte for byte, ended by CR LF; rewritten through
  // a temporary file. True when the section is gone afterwards (also when
  // the file or the section never existed); false when the file cannot be
  // read whole (or is larger than kMaxBytes) or cannot be rewritten.
  [[nodiscard]] static bool EraseSection(std::string_view path, std::string_view section);
  // EraseSection for every listed section at once: the file is read and
  // rewritten once (not at all when none of them is there).
  [[nodiscard]] static bool EraseSections(std::string_view path, const std::vector<std::string>& sections);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;  // folded key -> entry
  };
  const Section* Find(std::string_view section) const;
  Section& FindOrAdd(std::string_view name);
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> section
};

// Profile-service style one-shot reads (each parses the file).
std::string ReadIniText(std::string_view path, std::string_view section, std::string_view key,
                        std::string_view defaultValue = {});
int32_t ReadIniInteger(std::string_view path, std::string_view section, std::string_view key,
                       int32_t defaultValue);
std::vector<std::string> ReadIniSectionNames(std::string_view path);
std::vector<std::string> ReadIniKeyNames(std::string_view path, std::string_view section);

}  // namespace qvn
