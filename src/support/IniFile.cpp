#include "support/IniFile.h"

#include <sys/stat.h>

#include <climits>
#include <optional>
#include <unordered_set>

#include "base/CaseFold.h"
#include "base/Lines.h"
#include "base/TextCodec.h"
#include "support/FileUtil.h"

namespace qvn {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The section name of a header line ("[name]", blanks dropped); nullopt for
// other lines. A header without its closing bracket runs to the line's end.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const auto close = line.find(']');
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniFile IniFile::Load(std::string_view path) {
  return Parse(ReadFileBytes(path, static_cast<int64_t>(kMaxBytes)));
}

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile ini;
  if (bytes.size() > kMaxBytes) bytes = bytes.substr(0, kMaxBytes);
  const std::string text = Cp1252ToUtf8(bytes);
  Section* current = nullptr;
  ForEachLine(text, [&](std::string_view line) {
    if (const auto header = HeaderName(line)) {
      current = &ini.FindOrAdd(*header);
      return;
    }
    line = Trim(line);
    if (!current || line.empty() || line.front() == ';') return;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) return;
    const auto [it, added] = current->index.emplace(FoldCase(key), current->entries.size());
    if (added) current->entries.push_back({std::string(key), std::string(Unquote(Trim(line.substr(eq + 1))))});
  });
  return ini;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  const auto it = index_.find(FoldCase(Trim(section)));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::FindOrAdd(std::string_view name) {
  const auto [it, added] = index_.emplace(FoldCase(name), sections_.size());
  if (added) sections_.push_back({std::string(name), {}, {}});
  return sections_[it->second];
}

bool IniFile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  return s && s->index.count(FoldCase(Trim(key))) > 0;
}

std::string IniFile::ReadText(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const {
  if (const Section* s = Find(section)) {
    const auto it = s->index.find(FoldCase(Trim(key)));
    if (it != s->index.end()) return s->entries[it->second].value;
  }
  return std::string(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  if (!HasKey(section, key)) return defaultValue;
  const std::string value = ReadText(section, key);
  std::size_t i = 0;
  const bool negative = i < value.size() && value[i] == '-';
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return defaultValue;
  int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    if (n > static_cast<int64_t>(INT32_MAX) + 1) n = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) return static_cast<int32_t>(-n);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* s = Find(section)) {
    for (const Entry& e : s->entries) names.push_back(e.key);
  }
  return names;
}

bool IniFile::EraseSection(std::string_view path, std::string_view section) {
  return EraseSections(path, {std::string(section)});
}

bool IniFile::EraseSections(std::string_view path, const std::vector<std::string>& sections) {
  if (sections.empty()) return true;
  const std::string file(path);
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return true;  // no file, no section
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxBytes) return false;
  const std::string bytes = ReadFileBytes(file, static_cast<int64_t>(kMaxBytes) + 1);
  // Never rewrite from a partial read: that would lose the rest of the file.
  if (bytes.size() != static_cast<uint64_t>(st.st_size)) return false;

  std::unordered_set<std::string> wanted;
  for (const std::string& section : sections) wanted.insert(FoldCase(Trim(section)));
  std::string kept;
  kept.reserve(bytes.size());
  bool skipping = false, removed = false;
  ForEachLine(bytes, [&](std::string_view line) {
    if (const auto header = HeaderName(line)) skipping = wanted.count(FoldCase(Cp1252ToUtf8(*header))) > 0;
    if (skipping) {
      removed = true;
      return;
    }
    kept.append(line);
    kept += "\r\n";
  });
  return !removed || WriteFileBytes(file, kept);
}

std::string ReadIniText(std::string_view path, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
  return IniFile::Load(path).ReadText(section, key, defaultValue);
}

int32_t ReadIniInteger(std::string_view path, std::string_view section, std::string_view key,
                       int32_t defaultValue) {
  return IniFile::Load(path).ReadInteger(section, key, defaultValue);
}

std::vector<std::string> ReadIniSectionNames(std::string_view path) { return IniFile::Load(path).SectionNames(); }

std::vector<std::string> ReadIniKeyNames(std::string_view path, std::string_view section) {
  return IniFile::Load(path).KeyNames(section);
}

}  // namespace qvn
