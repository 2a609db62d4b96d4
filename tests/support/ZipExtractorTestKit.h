#pragma once
// Shared helpers of the extractor tests: a private folder per test, packages
// made by the real archivers (7z, Info-ZIP zip) and byte patches of archives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ZipExtractor.h"

namespace qvn {
// Outcomes print as their text in test failures.
inline void PrintTo(ZipMemberOutcome outcome, std::ostream* os) { *os << ToString(outcome); }
}  // namespace qvn

namespace qvn::ziptest {

namespace fs = std::filesystem;

// The update's password: application ID followed by update ID.
inline const std::string kPassword = "{8F1B2C3D-4E5F-4A6B-9C7D-0E1F2A3B4C5D}UPD00042";

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Deterministic content: runs of text and of noise, so deflate has work to do
// and large data spans several of the extractor's blocks.
inline std::string SampleContent(size_t size, uint32_t seed) {
  std::string out;
  out.reserve(size);
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x = x * 1664525u + 1013904223u;
    if (x & 0x100) {
      out += "module line " + std::to_string(x % 977) + "\r\n";
    } else {
      for (int i = 0; i < 64; ++i) out += static_cast<char>((x >> (i % 24)) ^ i);
    }
  }
  out.resize(size);
  return out;
}

inline uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
inline uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
inline void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Offsets of the central directory entries of an archive without a comment.
inline std::vector<size_t> CentralEntries(const std::string& zip) {
  const size_t end = zip.size() - 22;
  std::vector<size_t> entries;
  size_t at = Le32(zip, end + 16);
  for (unsigned i = 0; i < Le16(zip, end + 10); ++i) {
    entries.push_back(at);
    at += 46 + Le16(zip, at + 28) + Le16(zip, at + 30) + Le16(zip, at + 32);
  }
  return entries;
}

// Offset of the first member's data (after its local header).
inline size_t FirstDataOffset(const std::string& zip) { return 30 + Le16(zip, 26) + Le16(zip, 28); }

// The outcome of the member stored as `name` in the last Extract.
inline std::optional<ZipMemberOutcome> OutcomeOf(const TZipExtractor& x, const std::string& name) {
  for (const auto& r : x.Results()) {
    if (r.name == name) return r.outcome;
  }
  return std::nullopt;
}

// A private folder per test: src/ (files to pack), dest/ (extraction target);
// packages are written beside them.
class ZipFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qvnzipXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    src_ = root_ / "src";
    dest_ = root_ / "dest";
    fs::create_directories(src_);
    fs::create_directories(dest_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Writes a source file with the given permission bits.
  void AddSource(const std::string& rel, const std::string& content, fs::perms mode = fs::perms(0644)) {
    WriteAll(src_ / rel, content);
    fs::permissions(src_ / rel, mode);
  }

  // Runs an archiver in src/. In `command`, %Z is the package path, %P the
  // password (quoted) and %F the files.
  [[nodiscard]] bool Pack(std::string command, const fs::path& zip, const std::vector<std::string>& files,
                          const std::string& password = kPassword) {
    auto replace = [&](const std::string& key, const std::string& value) {
      for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    };
    std::string list;
    for (const auto& f : files) list += " '" + f + "'";
    replace("%Z", "'" + zip.string() + "'");
    replace("%P", "'" + password + "'");
    replace("%F", list);
    const std::string full = "cd '" + src_.string() + "' && (" + command + ") >/dev/null 2>&1";
    std::error_code ec;
    return std::system(full.c_str()) == 0 && fs::file_size(zip, ec) > 22;
  }

  TZipExtractor Extractor(const fs::path& zip, const fs::path& dest,
                          const std::string& password = kPassword) const {
    TZipExtractor x;
    x.ZipName = zip.string();
    x.Password = password;
    x.DestDir = dest.string();
    x.DoAll = true;
    x.OverwriteMode = TOverwriteMode::Always;
    return x;
  }

  // The names in a folder, sorted.
  static std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, src_, dest_;
};

}  // namespace qvn::ziptest
