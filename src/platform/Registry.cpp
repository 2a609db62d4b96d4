#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/CaseFold.h"
#include "base/Hex.h"
#include "base/PosixFile.h"
#include "base/TextCodec.h"
#include "platform/ShellFolders.h"

namespace qvn::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHiveName = "HKEY_CURRENT_USER.reg";
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::size_t kHexLineWidth = 76;
// Deepest key path: a deeper one is refused as a name and, in the file, makes
// the hive corrupt. It bounds the recursion of saving and destroying keys.
constexpr std::size_t kMaxKeyDepth = 512;
// Largest hive file read; a longer one counts as unreadable.
constexpr uint64_t kMaxHiveBytes = kMaxStateFileBytes;
// Largest hive whose parsed keys are kept for the next read.
constexpr std::size_t kMaxCachedHiveBytes = 4 << 20;

// ------------------------------------------------------------------ locking

// flock on the lock file beside the hive; released when destroyed.
class HiveLock {
 public:
  HiveLock(const fs::path& lockFile, bool exclusive)
      : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_.valid()) return;
    int rc;
    do {
      rc = ::flock(fd_.get(), exclusive ? LOCK_EX : LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
  }
  ~HiveLock() {
    if (locked_) ::flock(fd_.get(), LOCK_UN);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool locked() const { return locked_; }

 private:
  UniqueFd fd_;
  bool locked_ = false;
};

// ------------------------------------------------------------------ names

bool SameName(std::string_view a, std::string_view b) { return EqualIgnoringCase(a, b); }

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Splits a key path into its names; leading and trailing backslashes are
// ignored, "" is the hive root. nullopt for an empty name inside the path, a
// name holding a line break or NUL, or more than kMaxKeyDepth names.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  std::vector<std::string> names;
  if (path.empty()) return names;
  if (HasLineBreakOrNul(path)) return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    const std::string_view name = path.substr(start, end - start);
    if (name.empty() || names.size() == kMaxKeyDepth) return std::nullopt;
    names.emplace_back(name);
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

// ------------------------------------------------------------------ hive model

struct Key {
  std::string name;  // as first written
  std::vector<RegValue> values;  // file order
  std::map<std::string, Key> children;  // by folded name (FoldCase): case-insensitive order

  Key* Child(std::string_view childName) {
    const auto it = children.find(FoldCase(childName));
    return it == children.end() ? nullptr : &it->second;
  }
  const Key* Child(std::string_view childName) const {
    const auto it = children.find(FoldCase(childName));
    return it == children.end() ? nullptr : &it->second;
  }
  Key& Ensure(std::string_view childName) {
    Key& child = children[FoldCase(childName)];
    if (child.name.empty()) child.name = childName;
    return child;
  }
  RegValue* Value(std::string_view valueName) {
    for (RegValue& v : values) {
      if (SameName(v.name, valueName)) return &v;
    }
    return nullptr;
  }
  // False when the key already held exactly this value.
  bool Put(const RegValue& value) {
    RegValue* existing = Value(value.name);
    if (existing == nullptr) {
      values.push_back(value);
      return true;
    }
    if (existing->type == value.type && existing->text == value.text && existing->data == value.data &&
        existing->dword == value.dword) {
      return false;
    }
    const std::string keptName = existing->name;
    *existing = value;
    existing->name = keptName;
    return true;
  }
};

const Key* Find(const Key& root, const std::vector<std::string>& names) {
  const Key* key = &root;
  for (const std::string& name : names) {
    key = key->Child(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

Key* Find(Key& root, const std::vector<std::string>& names) {
  return const_cast<Key*>(Find(static_cast<const Key&>(root), names));
}

Key& Ensure(Key& root, const std::vector<std::string>& names) {
  Key* key = &root;
  for (const std::string& name : names) key = &key->Ensure(name);
  return *key;
}

// ------------------------------------------------------------------ writing the file

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// "prefix" followed by the bytes as hexadecimal pairs, broken into lines that
// end in "\" and continue indented by two blanks.
void AppendHex(std::string& out, std::string lead, const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line = std::move(lead);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    line.push_back(kDigits[bytes[i] >> 4]);
    line.push_back(kDigits[bytes[i] & 15]);
    if (i + 1 < bytes.size()) {
      line.push_back(',');
      if (line.size() >= kHexLineWidth) {
        out += line;
        out += "\\\n";
        line = "  ";
      }
    }
  }
  out += line;
  out.push_back('\n');
}

std::vector<uint8_t> Utf16LeWithNul(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : Utf8ToUtf16(text)) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

void AppendValue(std::string& out, const RegValue& value) {
  std::string lead = value.name.empty() ? std::string("@") : Quote(value.name);
  lead.push_back('=');
  switch (value.type) {
    case RegType::Text:
      if (HasLineBreakOrNul(value.text)) {
        // A text with line breaks is kept in the export format's UTF-16 form.
        AppendHex(out, lead + "hex(1):", Utf16LeWithNul(value.text));
      } else {
        out += lead + Quote(value.text) + "\n";
      }
      break;
    case RegType::Binary:
      AppendHex(out, lead + "hex:", value.data);
      break;
    case RegType::DWord: {
      char digits[9];
      std::snprintf(digits, sizeof digits, "%08x", value.dword);
      out += lead + "dword:" + digits + "\n";
      break;
    }
  }
}

void AppendKey(std::string& out, const Key& key, const std::string& path, bool isRoot) {
  if (!isRoot || !key.values.empty()) {
    out += "[" + path + "]\n";
    for (const RegValue& value : key.values) AppendValue(out, value);
    out.push_back('\n');
  }
  for (const auto& [lower, child] : key.children) {
    AppendKey(out, child, path + "\\" + child.name, false);
  }
}

std::string Serialize(const Key& root) {
  std::string out(kHeader);
  out += "\n\n";
  AppendKey(out, root, std::string(kRoot), true);
  return out;
}

// ------------------------------------------------------------------ reading the file

// Reads a quoted string starting at text[pos] == '"'; advances pos past the
// closing quote. Only \\ and \" are escapes.
std::optional<std::string> ParseQuoted(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= text.size() || (text[pos] != '\\' && text[pos] != '"')) return std::nullopt;
    }
    out.push_back(text[pos]);
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ParseHexList(std::string_view text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    digits.push_back(c);
  }
  if (digits.empty()) return bytes;
  std::size_t pos = 0;
  for (;;) {
    if (pos + 2 > digits.size()) return std::nullopt;
    const int hi = HexDigitValue(digits[pos]);
    const int lo = HexDigitValue(digits[pos + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    pos += 2;
    if (pos == digits.size()) return bytes;
    if (digits[pos] != ',') return std::nullopt;
    if (++pos == digits.size()) return bytes;  // a trailing comma is harmless
  }
}

std::optional<std::string> TextFromUtf16Le(const std::vector<uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  while (!units.empty() && units.back() == 0) units.pop_back();
  return Utf16ToUtf8(units);
}

class HiveParser {
 public:
  explicit HiveParser(std::string_view content) : content_(content) {
    if (content_.substr(0, 3) == "\xEF\xBB\xBF") content_.remove_prefix(3);
  }

  bool Parse(Key& root) {
    std::string line;
    if (!NextLine(line) || line != kHeader) return false;
    Key* current = nullptr;
    while (NextLine(line)) {
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        current = ParseHeader(line, root);
        if (current == nullptr) return false;
        continue;
      }
      if (current == nullptr || !ParseValueLine(line, *current)) return false;
    }
    return true;
  }

 private:
  bool NextLine(std::string& line) {
    if (pos_ >= content_.size()) return false;
    std::size_t end = content_.find('\n', pos_);
    if (end == std::string_view::npos) end = content_.size();
    line.assign(content_.substr(pos_, end - pos_));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = end + 1;
    return true;
  }

  static Key* ParseHeader(std::string_view line, Key& root) {
    if (line.size() < 2 || line.back() != ']') return nullptr;
    std::string_view inside = line.substr(1, line.size() - 2);
    if (inside.substr(0, kRoot.size()) != kRoot) return nullptr;
    inside.remove_prefix(kRoot.size());
    if (!inside.empty() && inside.front() != '\\') return nullptr;
    const auto names = SplitKeyPath(inside);
    if (!names) return nullptr;
    return &Ensure(root, *names);
  }

  bool ParseValueLine(std::string_view line, Key& key) {
    RegValue value;
    std::size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else {
      auto name = ParseQuoted(line, pos);
      if (!name || name->empty()) return false;
      value.name = std::move(*name);
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view data = line.substr(pos + 1);
    if (!data.empty() && data.front() == '"') {
      std::size_t qpos = 0;
      auto text = ParseQuoted(data, qpos);
      if (!text || qpos != data.size()) return false;
      value.type = RegType::Text;
      value.text = std::move(*text);
    } else if (data.substr(0, 6) == "dword:") {
      data.remove_prefix(6);
      const auto number = data.size() == 8 ? ParseHexDigits(data, 8) : std::nullopt;
      if (!number) return false;
      value.type = RegType::DWord;
      value.dword = static_cast<uint32_t>(*number);
    } else if (data.substr(0, 4) == "hex:" || data.substr(0, 7) == "hex(1):") {
      const bool isText = data.substr(0, 4) != "hex:";
      data.remove_prefix(isText ? 7 : 4);
      std::string list(data);
      std::string next;
      while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        if (!NextLine(next)) return false;
        list += next;
      }
      auto bytes = ParseHexList(list);
      if (!bytes) return false;
      if (isText) {
        auto text = TextFromUtf16Le(*bytes);
        if (!text) return false;
        value.type = RegType::Text;
        value.text = std::move(*text);
      } else {
        value.type = RegType::Binary;
        value.data = std::move(*bytes);
      }
    } else {
      return false;
    }
    key.Put(value);
    return true;
  }

  std::string_view content_;
  std::size_t pos_ = 0;
};

// ------------------------------------------------------------------ the hive file

fs::path LockFileOf(const fs::path& hive) { return fs::path(hive.string() + ".lock"); }

// Moves an unreadable hive aside as "<hive>.corrupt-<unix time>[-n]"; false
// when it could not be moved (it is then still in place).
[[nodiscard]] bool KeepAside(const fs::path& hive) {
  const std::string base = hive.string() + ".corrupt-" + std::to_string(std::time(nullptr));
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  return ::rename(hive.c_str(), target.c_str()) == 0;
}

// ------------------------------------------------------------------ parse cache

// Programs read the hive many times in a row (a value of one product after
// another). Reading the file is cheap, parsing it is not: a parsed hive is
// kept with the text it was parsed from and used again while the file holds
// exactly that text, so a save by any process is always seen.
class ParsedHives {
 public:
  std::shared_ptr<const Key> Find(const fs::path& hive, const std::string& content) {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.hive == hive && e.content == content) return e.root;
    }
    return nullptr;
  }

  void Keep(const fs::path& hive, std::string content, std::shared_ptr<const Key> root) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.hive == hive; });
    if (entries_.size() >= kKept) entries_.erase(entries_.begin());
    entries_.push_back(Entry{hive, std::move(content), std::move(root)});
  }

 private:
  static constexpr std::size_t kKept = 4;  // hives of different folders kept at once
  struct Entry {
    fs::path hive;
    std::string content;
    std::shared_ptr<const Key> root;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // the most recently kept last
};

ParsedHives& Parsed() {
  static ParsedHives cache;
  return cache;
}

// ------------------------------------------------------------------ load and save

enum class LoadState { Ok, Corrupt, Failed };

// The hive's keys; called under the hive lock. A missing hive is empty.
LoadState LoadHive(const fs::path& hive, std::shared_ptr<const Key>& root) {
  root = std::make_shared<const Key>();
  std::string content;
  switch (ReadWholeFile(hive, content, kMaxHiveBytes)) {
    case ReadStatus::Missing:
      return LoadState::Ok;
    case ReadStatus::Failed:
      return LoadState::Failed;
    case ReadStatus::Ok:
      break;
  }
  if (auto kept = Parsed().Find(hive, content)) {
    root = std::move(kept);
    return LoadState::Ok;
  }
  auto parsed = std::make_shared<Key>();
  if (!HiveParser(content).Parse(*parsed)) return LoadState::Corrupt;
  if (content.size() <= kMaxCachedHiveBytes) Parsed().Keep(hive, std::move(content), parsed);
  root = std::move(parsed);
  return LoadState::Ok;
}

// The hive as it stands now, read under a shared lock. A corrupt hive is moved
// aside under the exclusive lock; an unreadable one reads as empty.
std::shared_ptr<const Key> Snapshot(const fs::path& folder, const fs::path& hive) {
  std::shared_ptr<const Key> root = std::make_shared<const Key>();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return root;
  {
    HiveLock lock(LockFileOf(hive), false);
    if (LoadHive(hive, root) != LoadState::Corrupt) return root;
  }
  HiveLock lock(LockFileOf(hive), true);
  // A hive that cannot be moved aside reads as empty; writes refuse it.
  if (LoadHive(hive, root) == LoadState::Corrupt) (void)KeepAside(hive);
  return root;
}

enum class Change { Refused, None, Done };

// Applies edit to the hive under the exclusive lock and saves the result.
bool Modify(const fs::path& folder, const fs::path& hive, const std::function<Change(Key&)>& edit) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return false;
  HiveLock lock(LockFileOf(hive), true);
  if (!lock.locked()) return false;
  std::shared_ptr<const Key> current;
  switch (LoadHive(hive, current)) {
    case LoadState::Failed:
      return false;  // never replace a hive that could not be read
    case LoadState::Corrupt:
      // Saved over only once it is kept aside: the corrupt hive may still
      // hold what its owner wants back.
      if (!KeepAside(hive)) return false;
      break;
    case LoadState::Ok:
      break;
  }
  Key root = *current;
  switch (edit(root)) {
    case Change::Refused:
      return false;
    case Change::None:
      return true;
    case Change::Done:
      break;
  }
  std::string content = Serialize(root);
  if (!ReplaceFileAtomically(hive, content, 0600)) return false;
  // The next read finds what was just saved without parsing it again.
  if (content.size() <= kMaxCachedHiveBytes) {
    Parsed().Keep(hive, std::move(content), std::make_shared<const Key>(std::move(root)));
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ Registry

Registry::Registry(std::filesystem::path hiveFolder) : folder_(std::move(hiveFolder)) {}

std::filesystem::path Registry::DefaultFolder() {
  if (const char* dir = std::getenv("QVN_REGISTRY"); dir != nullptr && *dir != '\0') return dir;
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else {
    const std::string home = HomeFolder();
    config = fs::path(home.empty() ? "/" : home) / ".config";
  }
  return config / "KALVORN" / "registry";
}

std::filesystem::path Registry::HiveFile() const { return folder_ / kHiveName; }

bool Registry::KeyExists(std::string_view key) const {
  const auto names = SplitKeyPath(key);
  if (!names) return false;
  return Find(*Snapshot(folder_, HiveFile()), *names) != nullptr;
}

bool Registry::CreateKey(std::string_view key) {
  const auto names = SplitKeyPath(key);
  if (!names) return false;
  return Modify(folder_, HiveFile(), [&](Key& root) {
    if (Find(root, *names) != nullptr) return Change::None;
    Ensure(root, *names);
    return Change::Done;
  });
}

bool Registry::DeleteKey(std::string_view key) {
  const auto names = SplitKeyPath(key);
  if (!names || names->empty()) return false;  // the hive root stays
  std::vector<std::string> parentNames(names->begin(), names->end() - 1);
  return Modify(folder_, HiveFile(), [&](Key& root) {
    Key* parent = Find(root, parentNames);
    if (parent == nullptr || parent->Child(names->back()) == nullptr) return Change::None;
    parent->children.erase(FoldCase(names->back()));
    return Change::Done;
  });
}

std::optional<RegValue> Registry::ReadValue(std::string_view key, std::string_view name) const {
  const auto names = SplitKeyPath(key);
  if (!names) return std::nullopt;
  const auto root = Snapshot(folder_, HiveFile());
  const Key* found = Find(*root, *names);
  if (found == nullptr) return std::nullopt;
  for (const RegValue& value : found->values) {
    if (SameName(value.name, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> Registry::ReadText(std::string_view key, std::string_view name) const {
  auto value = ReadValue(key, name);
  if (!value || value->type != RegType::Text) return std::nullopt;
  return std::move(value->text);
}

std::optional<std::vector<uint8_t>> Registry::ReadBinary(std::string_view key,
                                                         std::string_view name) const {
  auto value = ReadValue(key, name);
  if (!value || value->type != RegType::Binary) return std::nullopt;
  return std::move(value->data);
}

std::optional<uint32_t> Registry::ReadDWord(std::string_view key, std::string_view name) const {
  const auto value = ReadValue(key, name);
  if (!value || value->type != RegType::DWord) return std::nullopt;
  return value->dword;
}

bool Registry::WriteValue(std::string_view key, const RegValue& value) {
  const auto names = SplitKeyPath(key);
  if (!names || HasLineBreakOrNul(value.name)) return false;
  if (value.type == RegType::Text && value.text.find('\0') != std::string::npos) return false;
  // A value written again as it stands leaves the file alone: programs
  // record their paths at every start.
  return Modify(folder_, HiveFile(), [&](Key& root) {
    return Ensure(root, *names).Put(value) ? Change::Done : Change::None;
  });
}

bool Registry::WriteText(std::string_view key, std::string_view name, std::string_view text) {
  RegValue value;
  value.name = name;
  value.type = RegType::Text;
  value.text = text;
  return WriteValue(key, value);
}

bool Registry::WriteBinary(std::string_view key, std::string_view name,
                           const std::vector<uint8_t>& data) {
  RegValue value;
  value.name = name;
  value.type = RegType::Binary;
  value.data = data;
  return WriteValue(key, value);
}

bool Registry::WriteDWord(std::string_view key, std::string_view name, uint32_t dword) {
  RegValue value;
  value.name = name;
  value.type = RegType::DWord;
  value.dword = dword;
  return WriteValue(key, value);
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
  const auto names = SplitKeyPath(key);
  if (!names) return false;
  return Modify(folder_, HiveFile(), [&](Key& root) {
    Key* found = Find(root, *names);
    if (found == nullptr) return Change::None;
    auto& values = found->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (SameName(it->name, name)) {
        values.erase(it);
        return Change::Done;
      }
    }
    return Change::None;
  });
}

std::vector<std::string> Registry::SubKeyNames(std::string_view key) const {
  std::vector<std::string> result;
  const auto names = SplitKeyPath(key);
  if (!names) return result;
  const auto root = Snapshot(folder_, HiveFile());
  if (const Key* found = Find(*root, *names)) {
    for (const auto& [lower, child] : found->children) result.push_back(child.name);
  }
  return result;
}

std::vector<std::string> Registry::ValueNames(std::string_view key) const {
  std::vector<std::string> result;
  const auto names = SplitKeyPath(key);
  if (!names) return result;
  const auto root = Snapshot(folder_, HiveFile());
  if (const Key* found = Find(*root, *names)) {
    for (const RegValue& value : found->values) result.push_back(value.name);
  }
  return result;
}

}  // namespace qvn::platform
