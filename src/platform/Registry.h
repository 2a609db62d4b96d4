#pragma once
// Stand-in for the current-user registry hive: one text file in the registry
// export format ("HKEY_CURRENT_USER.reg") in a folder of its own. Key paths are
// given below the hive root with backslashes ("Software\\KALVORN\\Update Service")
// and compare without regard to case (ASCII letters), as do value names; the
// empty value name is the key's default value. Every write is saved at once,
// under an exclusive lock, through a temporary file renamed over the hive;
// reads take a shared lock and always see the file's latest state, so several
// Registry objects (and processes) on one folder see each other's writes.
// A hive that cannot be parsed is moved aside as
// "HKEY_CURRENT_USER.reg.corrupt-<unix time>" and the registry starts empty;
// while it cannot be moved aside, it reads as empty and every write fails.
// A hive that is not a regular file or is over 64 MiB cannot be read: it reads
// as empty and is never replaced. Key paths are at most 512 names deep (as on
// Windows); a deeper path is refused, and a hive holding one is corrupt.
// Key and value names must not contain CR, LF or NUL, texts not NUL (such
// writes give false); key paths must not have empty components.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::platform {

enum class RegType { Text, Binary, DWord };

struct RegValue {
  std::string name;
  RegType type = RegType::Text;
  std::string text;           // RegType::Text (UTF-8)
  std::vector<uint8_t> data;  // RegType::Binary
  uint32_t dword = 0;         // RegType::DWord
};

class Registry {
 public:
  // hiveFolder holds HKEY_CURRENT_USER.reg; it is created on the first write.
  explicit Registry(std::filesystem::path hiveFolder);

  // The folder named by QVN_REGISTRY, else $XDG_CONFIG_HOME/KALVORN/registry
  // (~/.config/KALVORN/registry).
  static std::filesystem::path DefaultFolder();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path HiveFile() const;

  [[nodiscard]] bool KeyExists(std::string_view key) const;
  // Creates the key and its missing parents; true when it exists afterwards.
  [[nodiscard]] bool CreateKey(std::string_view key);
  [[nodiscard]] bool DeleteKey(std::string_view key);  // with its sub-keys

  [[nodiscard]] std::optional<RegValue> ReadValue(std::string_view key, std::string_view name) const;
  // Only a value of the matching type is read.
  [[nodiscard]] std::optional<std::string> ReadText(std::string_view key, std::string_view name) const;
  [[nodiscard]] std::optional<std::vector<uint8_t>> ReadBinary(std::string_view key,
                                                              std::string_view name) const;
  [[nodiscard]] std::optional<uint32_t> ReadDWord(std::string_view key, std::string_view name) const;

  // Writes create the key when missing; false when the hive cannot be saved.
  [[nodiscard]] bool WriteValue(std::string_view key, const RegValue& value);
  [[nodiscard]] bool WriteText(std::string_view key, std::string_view name, std::string_view text);
  [[nodiscard]] bool WriteBinary(std::string_view key, std::string_view name,
                                 const std::vector<uint8_t>& data);
  [[nodiscard]] bool WriteDWord(std::string_view key, std::string_view name, uint32_t value);
  // True when the value is gone afterwards (also when it never existed).
  [[nodiscard]] bool DeleteValue(std::string_view key, std::string_view name);

  // Names of the direct sub-keys in case-insensitive name order; empty when the key is missing.
  [[nodiscard]] std::vector<std::string> SubKeyNames(std::string_view key) const;
  // Names of the key's values in file order.
  [[nodiscard]] std::vector<std::string> ValueNames(std::string_view key) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace qvn::platform
