#pragma once
// Writes ZIP archives the way the update server offers module packages:
// members deflated through zlib and, with a password, encrypted with WinZip
// AES-256 (AE-2: the authentication code stands in for the CRC). Sizes and
// offsets that do not fit 32 bits go into Zip64 records. The archive is
// written to a temporary file beside its target and renamed into place by
// Finish, so a reader never sees half a package.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/PosixFile.h"

namespace qvn {

// From this many bytes on a member's sizes go into a Zip64 extra field: far
// enough below 4 GiB that the deflated (and encrypted) data of an
// incompressible file still fits when it stays below.
inline constexpr uint64_t kZip64MemberThreshold = 0xF0000000u;

class ZipWriter {
 public:
  // `zip64From`: member size from which Zip64 records are written (tests pass 0
  // to have them for every member and for the archive).
  explicit ZipWriter(std::filesystem::path target, uint64_t zip64From = kZip64MemberThreshold);
  // Removes the temporary file unless Finish succeeded.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds the regular file `source` as member `name` (a path inside the
  // archive, "/" separators), deflated; encrypted when `password` is not
  // empty. Keeps its modification time and permission bits. False when the
  // file cannot be read or the archive cannot be written; the writer is then
  // spoilt and Finish fails.
  [[nodiscard]] bool AddFile(const std::filesystem::path& source, const std::string& name,
                             const std::string& password = {});
  // Writes the central directory and the end records, flushes the file and
  // renames it over the target (permission bits 0644).
  [[nodiscard]] bool Finish();

  struct Member {
    std::string name;
    uint16_t method = 8;
    bool aes = false;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    int64_t modTime = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t offset = 0;
    uint32_t mode = 0;
    bool zip64 = false;
  };

 private:
  [[nodiscard]] bool Write(const std::string& bytes);
  [[nodiscard]] bool WriteMemberData(int source, Member& member, const std::string& password);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  UniqueFd fd_;
  uint64_t zip64From_;
  uint64_t position_ = 0;
  std::vector<Member> members_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace qvn
