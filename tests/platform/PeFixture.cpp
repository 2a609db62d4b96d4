#include "PeFixture.h"

namespace qvn::testing {
namespace {

class Bytes {
 public:
  std::vector<uint8_t> data;
  std::size_t Size() const { return data.size(); }
  void U16(uint16_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Text(const std::string& text) {  // ASCII as UTF-16 with terminator
    for (char c : text) U16(static_cast<uint8_t>(c));
    U16(0);
  }
  void Align4() {
    while (data.size() % 4 != 0) data.push_back(0);
  }
  void PutU16At(std::size_t at, uint16_t v) {
    data[at] = static_cast<uint8_t>(v);
    data[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void PutU32At(std::size_t at, uint32_t v) {
    PutU16At(at, static_cast<uint16_t>(v));
    PutU16At(at + 2, static_cast<uint16_t>(v >> 16));
  }
  void Pad(std::size_t size) { data.resize(size, 0); }
};

// Opens a block (length patched by Close); value written by the caller.
std::size_t Open(Bytes& b, const std::string& key, uint16_t valueLength, uint16_t type) {
  const std::size_t start = b.Size();
  b.U16(0);
  b.U16(valueLength);
  b.U16(type);
  b.Text(key);
  b.Align4();
  return start;
}

void Close(Bytes& b, std::size_t start) {
  b.PutU16At(start, static_cast<uint16_t>(b.Size() - start));
  b.Align4();
}

}  // namespace

std::vector<uint8_t> BuildVersionBlock(const VersionLayout& layout) {
  Bytes b;
  const std::size_t root = Open(b, "VS_VERSION_INFO", 52, 0);
  b.U32(0xFEEF04BD);
  for (int i = 0; i < 12; ++i) b.U32(0);
  b.Align4();
  if (!layout.tables.empty()) {
    const std::size_t fileInfo = Open(b, "StringFileInfo", 0, 1);
    for (const StringTable& table : layout.tables) {
      const std::size_t t = Open(b, table.key, 0, 1);
      for (const auto& [name, value] : table.strings) {
        const std::size_t s = Open(b, name, static_cast<uint16_t>(value.size() + 1), 1);
        b.Text(value);
        Close(b, s);
      }
      Close(b, t);
    }
    Close(b, fileInfo);
  }
  if (layout.translation) {
    const std::size_t varInfo = Open(b, "VarFileInfo", 0, 1);
    const std::size_t var = Open(b, "Translation", 4, 0);
    b.U16(layout.translation->first);
    b.U16(layout.translation->second);
    Close(b, var);
    Close(b, varInfo);
  }
  Close(b, root);
  return b.data;
}

std::vector<uint8_t> BuildPe(const std::vector<uint8_t>& versionBlock, PeOptions options) {
  constexpr uint32_t kPeOffset = 0x40;
  constexpr uint32_t kSectionRva = 0x1000;
  constexpr uint32_t kSectionFile = 0x200;
  const uint16_t optionalSize = options.pe32Plus ? 240 : 224;

  // The resource section: three directory levels, one data entry, the block.
  Bytes rsrc;
  auto directory = [&](uint32_t id, uint32_t target) {
    rsrc.U32(0);  // characteristics
    rsrc.U32(0);  // time stamp
    rsrc.U32(0);  // version
    rsrc.U16(0);  // named entries
    rsrc.U16(1);  // id entries
    rsrc.U32(id);
    rsrc.U32(target);
  };
  constexpr uint32_t kSub = 0x80000000u;
  const uint32_t nameTarget = options.damage == PeDamage::NameLevelLoopsToRoot ? kSub | 0x00 : kSub | 0x30;
  const uint32_t languageTarget = options.damage == PeDamage::LanguageLevelLoops ? kSub | 0x30 : 0x48;
  directory(16, kSub | 0x18);         // 0x00: types
  directory(1, nameTarget);           // 0x18: names
  directory(0x0409, languageTarget);  // 0x30: languages
  const uint32_t dataRva =
      options.damage == PeDamage::DataOutsideSection ? kSectionRva + 0x10000 : kSectionRva + 0x58;
  rsrc.U32(dataRva);  // 0x48: data entry
  rsrc.U32(static_cast<uint32_t>(versionBlock.size()));
  rsrc.U32(0);
  rsrc.U32(0);
  rsrc.data.insert(rsrc.data.end(), versionBlock.begin(), versionBlock.end());  // 0x58
  rsrc.Align4();
  const auto rsrcSize = static_cast<uint32_t>(rsrc.Size());

  Bytes pe;
  pe.U16(0x5A4D);  // "MZ"
  pe.Pad(0x3C);
  pe.U32(kPeOffset);
  pe.Pad(kPeOffset);
  pe.U32(0x00004550);  // "PE\0\0"
  pe.U16(options.pe32Plus ? 0x8664 : 0x014C);
  pe.U16(1);  // sections
  pe.U32(0);
  pe.U32(0);
  pe.U32(0);
  pe.U16(optionalSize);
  pe.U16(0x0102);
  const std::size_t optional = pe.Size();
  pe.U16(options.pe32Plus ? 0x20B : 0x10B);
  const std::size_t directories = optional + (options.pe32Plus ? 112 : 96);
  pe.Pad(directories - 4);
  pe.U32(16);  // NumberOfRvaAndSizes
  for (uint32_t i = 0; i < 16; ++i) {
    const bool resource = i == 2 && options.damage != PeDamage::NoResourceDirectory;
    pe.U32(resource ? kSectionRva : 0);
    pe.U32(resource ? rsrcSize : 0);
  }
  // Section table.
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  pe.data.insert(pe.data.end(), name, name + 8);
  pe.U32(rsrcSize);     // virtual size
  pe.U32(kSectionRva);  // virtual address
  pe.U32(rsrcSize);     // raw size
  pe.U32(kSectionFile);
  pe.Pad(pe.Size() + 12);
  pe.U32(0x40000040);
  pe.Pad(kSectionFile);
  pe.data.insert(pe.data.end(), rsrc.data.begin(), rsrc.data.end());
  return pe.data;
}

}  // namespace qvn::testing
