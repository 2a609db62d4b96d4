#pragma once
// CRC-32 of files and byte strings: the standard CRC-32 of ZIP and PNG
// (reflected polynomial 0xEDB88320, initial register 0xFFFFFFFF, final
// complement). The update server publishes its checksums the same way, so the
// values must match it bit for bit.
//
// Files are read in fixed-size blocks, so memory use does not grow with the
// file size. Another program may hold the file open for reading or writing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvn {

inline constexpr uint32_t kCrcInitialRegister = 0xFFFFFFFFu;

// Folds count bytes into a running register. No initial value and no final
// complement of its own: start with kCrcInitialRegister and complement at the end.
void CrcUpdate(const void* bytes, std::size_t count, uint32_t& crcRegister);

// The byte table of CrcUpdate: entry i is the register after folding byte i
// into a zero register.
extern const std::array<uint32_t, 256> kCrcByteTable;

// One byte folded into a running register, for code that mixes the CRC step
// with other work per byte (the PKWARE cipher's keys).
[[nodiscard]] inline uint32_t CrcUpdateByte(uint32_t crcRegister, unsigned char byte) {
  return kCrcByteTable[(crcRegister ^ byte) & 0xFFu] ^ (crcRegister >> 8);
}

// The finished CRC-32 of a byte string ("123456789" gives 0xCBF43926).
[[nodiscard]] uint32_t CrcOfBytes(std::string_view bytes);

// The checksum text: exactly 8 upper-case hexadecimal digits, zero-padded.
[[nodiscard]] std::string CrcText(uint32_t value);

enum class FileCrcStatus {
  Ok,          // value is the CRC-32 of the whole file
  Missing,     // nothing exists at the path; value is 0
  CannotOpen,  // something exists but cannot be opened for reading (no permission,
               // a folder, a device or pipe); value is 0
  ReadError,   // opened, but reading failed part-way; value is 0 (the CRC of no data)
};

struct FileCrcResult {
  FileCrcStatus status = FileCrcStatus::Missing;
  uint32_t value = 0;
};

// The CRC-32 of the whole file at path, with what happened.
[[nodiscard]] FileCrcResult FileCrc(const std::filesystem::path& path);

// Checksums file after file through one block buffer that it keeps, for
// callers that read many files in a row.
class FileCrcReader {
 public:
  FileCrcReader();
  FileCrcReader(const FileCrcReader&) = delete;
  FileCrcReader& operator=(const FileCrcReader&) = delete;

  // The same as FileCrc(path).
  [[nodiscard]] FileCrcResult Of(const std::filesystem::path& path);
  // The same for a file that a folder listing has just given as a regular
  // file (not a link): the look at its type before opening is left out, the
  // open file's type is checked all the same.
  [[nodiscard]] FileCrcResult OfListedRegularFile(const std::string& path);

 private:
  FileCrcResult OfOpened(const char* path);

  std::unique_ptr<unsigned char[]> buffer_;
};

// Raised by FileCrcValue and FileCrcText when something exists at the path but
// cannot be opened for reading, so that the caller (the installer) can report
// it instead of mistaking it for a changed or missing file.
class ECrcOpenError : public std::runtime_error {
 public:
  explicit ECrcOpenError(const std::filesystem::path& path);
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The CRC-32 of the file: 0 when nothing exists at the path, 0 (the CRC of no
// data) after a read error part-way; throws ECrcOpenError when the file exists
// but cannot be opened.
[[nodiscard]] uint32_t FileCrcValue(const std::filesystem::path& path);

// FileCrcValue as checksum text ("00000000" for a missing file); throws
// ECrcOpenError like FileCrcValue.
[[nodiscard]] std::string FileCrcText(const std::filesystem::path& path);

}  // namespace qvn
