#include "platform/VersionInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/CaseFold.h"
#include "base/PosixFile.h"
#include "base/TextCodec.h"

namespace qvn::platform {
namespace {

// A version block is a few KiB; anything above this is damage, not a resource.
constexpr uint32_t kMaxBlockBytes = 1u << 20;
// The section table of a PE file has at most this many entries.
constexpr uint16_t kMaxPeSections = 96;
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kResourceIdVersionInfo = 1;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr std::string_view kFallbackTable = "040904E4";
constexpr std::string_view kElfSectionName = ".qvnver";

// Random-access reads from a regular file that fail, instead of reading past
// its end. Opened without blocking, so that a FIFO or device under a module's
// name cannot stall the reader; only regular files are read.
class FileReader {
 public:
  explicit FileReader(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
    struct stat st {};
    if (fd_.valid() && ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<uint64_t>(st.st_size);
    }
  }

  bool Ok() const { return fd_.valid() && size_ > 0; }

  bool Read(uint64_t offset, std::size_t count, void* out) const {
    if (offset > size_ || count > size_ - offset) return false;
    auto* dest = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_.get(), dest + done, count - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::optional<uint16_t> U16(uint64_t offset) const {
    unsigned char b[2];
    if (!Read(offset, 2, b)) return std::nullopt;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    unsigned char b[4];
    if (!Read(offset, 4, b)) return std::nullopt;
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  }
  std::optional<uint64_t> U64(uint64_t offset) const {
    const auto lo = U32(offset);
    const auto hi = U32(offset + 4);
    if (!lo || !hi) return std::nullopt;
    return uint64_t{*lo} | (uint64_t{*hi} << 32);
  }
  std::optional<std::vector<uint8_t>> Bytes(uint64_t offset, std::size_t count) const {
    std::vector<uint8_t> data(count);
    if (!Read(offset, count, data.data())) return std::nullopt;
    return data;
  }

 private:
  UniqueFd fd_;
  uint64_t size_ = 0;
};

struct PeSection {
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

// File offset of `count` bytes at a relative virtual address; they must lie in
// one section's raw data.
std::optional<uint64_t> RvaToOffset(const std::vector<PeSection>& sections, uint32_t rva, uint32_t count) {
  for (const PeSection& s : sections) {
    if (rva < s.virtualAddress) continue;
    const uint64_t inSection = rva - s.virtualAddress;
    if (inSection + count <= s.rawSize) return uint64_t{s.rawOffset} + inSection;
  }
  return std::nullopt;
}

struct ResourceEntry {
  uint32_t id = 0;  // name offset with the high bit when named
  uint32_t target = 0;
};

// The entries of a resource directory at `dir` (offset within the resource
// section, whose file offset is `base`).
std::optional<std::vector<ResourceEntry>> ReadResourceDirectory(const FileReader& in, uint64_t base,
                                                                uint32_t dir) {
  const auto named = in.U16(base + dir + 12);
  const auto ids = in.U16(base + dir + 14);
  if (!named || !ids) return std::nullopt;
  const uint32_t count = uint32_t{*named} + *ids;
  const auto raw = in.Bytes(base + dir + 16, std::size_t{count} * 8);  // one read for all entries
  if (!raw) return std::nullopt;
  auto u32 = [&](std::size_t at) {
    return uint32_t{(*raw)[at]} | (uint32_t{(*raw)[at + 1]} << 8) | (uint32_t{(*raw)[at + 2]} << 16) |
           (uint32_t{(*raw)[at + 3]} << 24);
  };
  std::vector<ResourceEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) entries.push_back({u32(i * 8), u32(i * 8 + 4)});
  return entries;
}

// The version resource of a PE file: type 16, preferably name 1, first language.
// The tree is walked exactly three levels deep, so a looping tree ends.
std::optional<std::vector<uint8_t>> ReadPeVersionBlock(const FileReader& in) {
  const auto peOffset = in.U32(0x3C);
  if (!peOffset) return std::nullopt;
  unsigned char signature[4];
  if (!in.Read(*peOffset, 4, signature) || std::memcmp(signature, "PE\0\0", 4) != 0) return std::nullopt;
  const uint64_t coff = uint64_t{*peOffset} + 4;
  const auto sectionCount = in.U16(coff + 2);
  const auto optionalSize = in.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = in.U16(optional);
  if (!sectionCount || !optionalSize || !magic || *sectionCount > kMaxPeSections) return std::nullopt;
  uint32_t countAt = 0;
  if (*magic == 0x10B) {
    countAt = 92;
  } else if (*magic == 0x20B) {
    countAt = 108;
  } else {
    return std::nullopt;
  }
  const uint32_t directoriesAt = countAt + 4;
  const auto directoryCount = in.U32(optional + countAt);
  if (!directoryCount || *directoryCount < 3 || *optionalSize < directoriesAt + 3 * 8) return std::nullopt;
  const auto resourceRva = in.U32(optional + directoriesAt + 2 * 8);
  if (!resourceRva || *resourceRva == 0) return std::nullopt;

  std::vector<PeSection> sections;
  const uint64_t table = optional + *optionalSize;
  for (uint16_t i = 0; i < *sectionCount; ++i) {
    const uint64_t at = table + uint64_t{i} * 40;
    const auto va = in.U32(at + 12);
    const auto rawSize = in.U32(at + 16);
    const auto rawOffset = in.U32(at + 20);
    if (!va || !rawSize || !rawOffset) return std::nullopt;
    sections.push_back({*va, *rawSize, *rawOffset});
  }
  const auto base = RvaToOffset(sections, *resourceRva, 16);
  if (!base) return std::nullopt;

  const auto types = ReadResourceDirectory(in, *base, 0);
  if (!types) return std::nullopt;
  const ResourceEntry* type = nullptr;
  for (const ResourceEntry& e : *types) {
    if (e.id == kResourceTypeVersion) type = &e;
  }
  if (type == nullptr || (type->target & kSubdirectoryFlag) == 0) return std::nullopt;
  const auto names = ReadResourceDirectory(in, *base, type->target & ~kSubdirectoryFlag);
  if (!names || names->empty()) return std::nullopt;
  const ResourceEntry* name = &names->front();
  for (const ResourceEntry& e : *names) {
    if (e.id == kResourceIdVersionInfo) name = &e;
  }
  if ((name->target & kSubdirectoryFlag) == 0) return std::nullopt;
  const auto languages = ReadResourceDirectory(in, *base, name->target & ~kSubdirectoryFlag);
  if (!languages || languages->empty()) return std::nullopt;
  const uint32_t leaf = languages->front().target;
  if ((leaf & kSubdirectoryFlag) != 0) return std::nullopt;  // a data entry was due here
  const auto dataRva = in.U32(*base + leaf);
  const auto dataSize = in.U32(*base + leaf + 4);
  if (!dataRva || !dataSize || *dataSize == 0 || *dataSize > kMaxBlockBytes) return std::nullopt;
  const auto dataOffset = RvaToOffset(sections, *dataRva, *dataSize);
  if (!dataOffset) return std::nullopt;
  return in.Bytes(*dataOffset, *dataSize);
}

// The ".qvnver" section of a little-endian ELF file (32 or 64 bit).
std::optional<std::vector<uint8_t>> ReadElfVersionBlock(const FileReader& in) {
  unsigned char ident[6];
  if (!in.Read(0, sizeof ident, ident) || ident[5] != 1) return std::nullopt;
  const bool wide = ident[4] == 2;
  if (!wide && ident[4] != 1) return std::nullopt;
  const auto tableOffset = wide ? in.U64(0x28) : std::optional<uint64_t>(in.U32(0x20));
  const auto entrySize = in.U16(wide ? 0x3A : 0x2E);
  const auto count = in.U16(wide ? 0x3C : 0x30);
  const auto namesIndex = in.U16(wide ? 0x3E : 0x32);
  if (!tableOffset || !entrySize || !count || !namesIndex || *namesIndex >= *count) return std::nullopt;
  if (*entrySize < (wide ? 0x28 : 0x18)) return std::nullopt;

  struct Section {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
  };
  auto section = [&](uint16_t index) -> std::optional<Section> {
    const uint64_t at = *tableOffset + uint64_t{index} * *entrySize;
    const auto name = in.U32(at);
    const auto type = in.U32(at + 4);
    const auto offset = wide ? in.U64(at + 0x18) : std::optional<uint64_t>(in.U32(at + 0x10));
    const auto size = wide ? in.U64(at + 0x20) : std::optional<uint64_t>(in.U32(at + 0x14));
    if (!name || !type || !offset || !size) return std::nullopt;
    return Section{*name, *type, *offset, *size};
  };
  const auto names = section(*namesIndex);
  if (!names) return std::nullopt;
  constexpr uint32_t kNoBits = 8;
  for (uint16_t i = 0; i < *count; ++i) {
    const auto s = section(i);
    if (!s) return std::nullopt;
    char name[sizeof ".qvnver"] = {};
    if (s->name >= names->size || !in.Read(names->offset + s->name, sizeof name, name)) continue;
    if (std::string_view(name, sizeof name) != std::string_view(kElfSectionName.data(), sizeof name))
      continue;
    if (s->type == kNoBits || s->size == 0 || s->size > kMaxBlockBytes) return std::nullopt;
    return in.Bytes(s->offset, static_cast<std::size_t>(s->size));
  }
  return std::nullopt;
}

// --- the version block: nested blocks of length, value length, type, key, value, children

struct Node {
  std::size_t end = 0;  // first byte after the node
  std::u16string key;
  std::size_t valueStart = 0;
  std::size_t childrenStart = 0;
};

constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

uint16_t U16At(std::span<const uint8_t> data, std::size_t offset) {
  return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

std::optional<Node> ReadNode(std::span<const uint8_t> data, std::size_t at, std::size_t limit) {
  if (at + 6 > limit) return std::nullopt;
  const uint16_t length = U16At(data, at);
  const uint16_t valueLength = U16At(data, at + 2);
  const uint16_t type = U16At(data, at + 4);
  if (length < 6) return std::nullopt;
  Node node;
  node.end = std::min<std::size_t>(at + length, limit);
  std::size_t pos = at + 6;
  bool terminated = false;
  while (pos + 2 <= node.end) {
    const char16_t unit = U16At(data, pos);
    pos += 2;
    if (unit == 0) {
      terminated = true;
      break;
    }
    node.key.push_back(unit);
  }
  if (!terminated) return std::nullopt;
  node.valueStart = std::min(Align4(pos), node.end);
  const std::size_t valueBytes = type == 1 ? std::size_t{valueLength} * 2 : valueLength;
  node.childrenStart = std::min(Align4(node.valueStart + valueBytes), node.end);
  return node;
}

bool SameKey(std::u16string_view key, std::string_view name) {
  return key.size() == name.size() && UpperAscii(Utf16ToUtf8(key)) == UpperAscii(name);
}

// The direct child of `parent` with that key (without regard to case).
std::optional<Node> FindChild(std::span<const uint8_t> data, const Node& parent, std::string_view key) {
  std::size_t pos = parent.childrenStart;
  while (pos + 6 <= parent.end) {
    const auto child = ReadNode(data, pos, parent.end);
    if (!child) return std::nullopt;
    if (SameKey(child->key, key)) return child;
    pos = Align4(pos + U16At(data, pos));  // the length is at least 6: always moves on
  }
  return std::nullopt;
}

std::optional<std::string> StringValue(std::span<const uint8_t> data, const Node& root,
                                       std::string_view table, std::string_view name) {
  const auto fileInfo = FindChild(data, root, "StringFileInfo");
  if (!fileInfo) return std::nullopt;
  const auto strings = FindChild(data, *fileInfo, table);
  if (!strings) return std::nullopt;
  const auto entry = FindChild(data, *strings, name);
  if (!entry) return std::nullopt;
  std::u16string text;
  for (std::size_t pos = entry->valueStart; pos + 2 <= entry->end; pos += 2) {
    const char16_t unit = U16At(data, pos);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return Utf16ToUtf8(text);
}

std::string Translation(std::span<const uint8_t> data, const Node& root) {
  const auto varInfo = FindChild(data, root, "VarFileInfo");
  if (!varInfo) return {};
  const auto translation = FindChild(data, *varInfo, "Translation");
  if (!translation || translation->valueStart + 4 > translation->end) return {};
  char text[9];
  std::snprintf(text, sizeof text, "%04X%04X", U16At(data, translation->valueStart),
                U16At(data, translation->valueStart + 2));
  return text;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadVersionBlock(const std::filesystem::path& file) {
  const FileReader in(file);
  if (!in.Ok()) return std::nullopt;
  unsigned char magic[4];
  if (!in.Read(0, sizeof magic, magic)) return std::nullopt;
  if (magic[0] == 'M' && magic[1] == 'Z') return ReadPeVersionBlock(in);
  if (std::memcmp(magic,
                  "\x7F"
                  "ELF",
                  4) == 0)
    return ReadElfVersionBlock(in);
  return std::nullopt;
}

VersionStrings ParseVersionStrings(std::span<const uint8_t> block) {
  VersionStrings strings;
  const auto root = ReadNode(block, 0, block.size());
  if (!root) return strings;
  const std::string translation = Translation(block, *root);
  for (std::size_t i = 0; i < kVersionStringNames.size(); ++i) {
    auto value =
        translation.empty() ? std::nullopt : StringValue(block, *root, translation, kVersionStringNames[i]);
    if (!value) value = StringValue(block, *root, kFallbackTable, kVersionStringNames[i]);
    if (value) strings[i] = std::move(*value);
  }
  return strings;
}

VersionStrings ReadVersionStrings(const std::filesystem::path& file) {
  const auto block = ReadVersionBlock(file);
  if (!block) return {};
  return ParseVersionStrings(*block);
}

std::string GetFileVersionText(const std::filesystem::path& file) {
  return ReadVersionStrings(file)[kFileVersionIndex];
}

}  // namespace qvn::platform
