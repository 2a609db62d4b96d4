#pragma once
// The version block of our own programs and libraries. Every program (and
// library) of the system states once, in one of its own source files:
//
//   QVN_PROGRAM_VERSION("Beschreibung", "qvntmd");
//
// which places a version block, laid out as in a PE version resource (UTF-16
// texts, 4-byte aligned blocks), into the ELF section ".qvnver". The version
// reader (VersionInfo.h) finds it there, so that "FileVersion" of our modules
// can be compared with the versions the update server lists. FileVersion and
// ProductVersion are QVN_VERSION, the product's version.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qvn::platform::version_block {

inline constexpr std::size_t kCapacityUnits = 1024;  // 2 KiB, far more than the texts need
using Block = std::array<uint16_t, kCapacityUnits>;

inline constexpr uint16_t kLanguageGerman = 0x0407;
inline constexpr uint16_t kCodePage1252 = 0x04E4;

struct Writer {
  Block units{};
  std::size_t count = 0;

  constexpr void Put(uint16_t unit) { units[count++] = unit; }
  constexpr void Align() {
    if (count % 2 != 0) Put(0);
  }
  // UTF-8 (characters of the Basic Multilingual Plane) as UTF-16.
  constexpr void PutText(const char* text) {
    auto byte = [&](std::size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(text[i])); };
    std::size_t i = 0;
    while (byte(i) != 0) {
      uint16_t c = byte(i++);
      if (c >= 0xE0 && byte(i) != 0 && byte(i + 1) != 0) {
        c = static_cast<uint16_t>(((c & 0x0F) << 12) | ((byte(i) & 0x3F) << 6) | (byte(i + 1) & 0x3F));
        i += 2;
      } else if (c >= 0xC0 && byte(i) != 0) {
        c = static_cast<uint16_t>(((c & 0x1F) << 6) | (byte(i) & 0x3F));
        i += 1;
      }
      Put(c);
    }
    Put(0);
  }
  static constexpr std::size_t TextUnits(const char* text) {
    Writer probe;
    probe.PutText(text);
    return probe.count;
  }
  // Header of a block: length (filled by End), value length, type (1 text, 0 binary), key.
  constexpr std::size_t Begin(const char* key, uint16_t valueLength, uint16_t type) {
    const std::size_t start = count;
    Put(0);
    Put(valueLength);
    Put(type);
    PutText(key);
    Align();
    return start;
  }
  constexpr void End(std::size_t start) {
    units[start] = static_cast<uint16_t>((count - start) * 2);
    Align();
  }
  constexpr void PutDWord(uint32_t value) {
    Put(static_cast<uint16_t>(value & 0xFFFF));
    Put(static_cast<uint16_t>(value >> 16));
  }
  constexpr void String(const char* name, const char* value) {
    const std::size_t start = Begin(name, static_cast<uint16_t>(TextUnits(value)), 1);
    PutText(value);
    End(start);
  }
};

// "1.2.3" -> {1, 2, 3, 0}
constexpr std::array<uint16_t, 4> VersionNumbers(const char* text) {
  std::array<uint16_t, 4> parts{};
  std::size_t i = 0;
  for (const char* p = text; *p != 0 && i < parts.size(); ++p) {
    if (*p == '.') {
      ++i;
    } else if (*p >= '0' && *p <= '9') {
      parts[i] = static_cast<uint16_t>(parts[i] * 10 + (*p - '0'));
    }
  }
  return parts;
}

constexpr Block Make(const char* description, const char* internalName, const char* version) {
  Writer w;
  const auto numbers = VersionNumbers(version);
  const uint32_t ms = (uint32_t{numbers[0]} << 16) | numbers[1];
  const uint32_t ls = (uint32_t{numbers[2]} << 16) | numbers[3];
  const std::size_t root = w.Begin("VS_VERSION_INFO", 52, 0);
  for (uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0u, 1u, 0u, 0u, 0u}) {
    w.PutDWord(v);
  }
  w.Align();
  const std::size_t fileInfo = w.Begin("StringFileInfo", 0, 1);
  const std::size_t table = w.Begin("040704E4", 0, 1);
  w.String("CompanyName", "KALVORN");
  w.String("FileDescription", description);
  w.String("FileVersion", version);
  w.String("InternalName", internalName);
  w.String("LegalCopyright", "KALVORN");
  w.String("OriginalFilename", internalName);
  w.String("ProductName", "KALVORN Update Services");
  w.String("ProductVersion", version);
  w.End(table);
  w.End(fileInfo);
  const std::size_t varInfo = w.Begin("VarFileInfo", 0, 1);
  const std::size_t var = w.Begin("Translation", 4, 0);
  w.Put(kLanguageGerman);
  w.Put(kCodePage1252);
  w.End(var);
  w.End(varInfo);
  w.End(root);
  return w.units;
}

}  // namespace qvn::platform::version_block

#ifndef QVN_VERSION
#error "QVN_VERSION is set by the build (compile definition of qvncore)"
#endif

// One use per program or library, at namespace scope in one of its sources.
#define QVN_PROGRAM_VERSION(description, internalName)                                                   \
  [[gnu::used, gnu::section(".qvnver"),                                                                  \
    gnu::aligned(4)]] static constexpr ::qvn::platform::version_block::Block qvn_program_version_block = \
      ::qvn::platform::version_block::Make(description, internalName, QVN_VERSION)
