#pragma once
// The on-disk structures of a ZIP archive that extraction needs: the
// end-of-central-directory record (with Zip64 record and locator), the central
// directory entries with their extra fields (Zip64 sizes, WinZip AES, extended
// timestamps) and the local header that precedes each member's data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/PosixFile.h"

namespace qvn {

// Signatures of the records of an archive, read and written alike.
inline constexpr uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr uint32_t kEndSig = 0x06054b50;
inline constexpr uint32_t kZip64EndSig = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSig = 0x07064b50;

// The archive file, opened read-only. Reads never go past its end.
class ZipArchiveFile {
 public:
  // Raises EZipError("Could not open zip file") when the path cannot be opened
  // as a regular file.
  explicit ZipArchiveFile(const std::string& path);
  ZipArchiveFile(const ZipArchiveFile&) = delete;
  ZipArchiveFile& operator=(const ZipArchiveFile&) = delete;

  uint64_t Size() const { return size_; }
  // Reads up to `length` bytes at `offset`; returns how many were read (fewer
  // only at the end of the file).
  [[nodiscard]] size_t ReadAt(uint64_t offset, void* buffer, size_t length) const;

 private:
  UniqueFd fd_;
  uint64_t size_ = 0;
};

struct ZipEntry {
  std::string name;  // raw bytes as stored
  bool utf8Name = false;
  uint16_t versionMadeBy = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0;
  uint16_t dosDate = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint64_t localHeaderOffset = 0;
  uint32_t externalAttributes = 0;
  // WinZip AES extra field (0x9901).
  bool aes = false;
  uint16_t aesVersion = 0;   // 1 = AE-1 (CRC kept), 2 = AE-2 (CRC not stored)
  uint8_t aesStrength = 0;   // 1, 2, 3 = 128, 192, 256-bit key
  uint16_t aesMethod = 0;    // the compression method behind the encryption
  // Modification time in seconds since 1970 from an extended timestamp (0x5455)
  // or NTFS (0x000a) extra field, when the entry carries one.
  std::optional<int64_t> unixModTime;

  bool Encrypted() const { return flags & 0x0001; }
  bool StrongEncryption() const { return flags & 0x0040; }
  bool HasDataDescriptor() const { return flags & 0x0008; }
  // The compression method of the data (behind the AES layer, if any).
  uint16_t DataMethod() const { return aes ? aesMethod : method; }
  // Unix permission and type bits, when the archive was made on a Unix host.
  std::optional<uint32_t> UnixMode() const;
};

struct ZipDirectory {
  std::vector<ZipEntry> entries;  // central-directory order
  std::string comment;
};

// Locates the end-of-central-directory record and reads the central directory.
// Raises EZipError: "Incomplete Zip File" (or "Not a valid zip file!" when
// `missingEndIsIncomplete` is false) for an archive that starts like a ZIP
// archive but lacks the record or belongs to a multi-volume set; "Not a valid zip
// file!" for anything else that is not a consistent archive.
ZipDirectory ReadZipDirectory(const ZipArchiveFile& file, bool missingEndIsIncomplete);

// Offset of the member's data (after the local header); raises "Not a valid zip
// file!" when no local header is found at the entry's offset.
uint64_t ZipMemberDataOffset(const ZipArchiveFile& file, const ZipEntry& entry);

}  // namespace qvn
