#include "support/ZipFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/ZipError.h"

namespace qvn {

namespace {

constexpr uint32_t kSpannedMarkerSig = 0x08074b50;
constexpr uint32_t kSingleSpanMarkerSig = 0x30304b50;  // "PK00"

constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const unsigned char* p) {
  return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

[[noreturn]] void NotValid() { throw EZipError(kZipNotValid); }

// Bytes [offset, offset + length) of the file; raises "Not a valid zip file!"
// when they are not all there.
std::vector<unsigned char> ReadExactly(const ZipArchiveFile& file, uint64_t offset, size_t length) {
  if (offset > file.Size() || length > file.Size() - offset) NotValid();
  std::vector<unsigned char> bytes(length);
  if (file.ReadAt(offset, bytes.data(), length) != length) NotValid();
  return bytes;
}

struct EndRecord {
  uint64_t position = 0;  // of the end-of-central-directory record
  uint64_t entryCount = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
  uint64_t directoryLimit = 0;  // where the central directory must end at the latest
  bool otherVolumes = false;
  std::string comment;
};

bool StartsLikeZip(const ZipArchiveFile& file) {
  unsigned char head[4];
  if (file.ReadAt(0, head, 4) != 4) return false;
  const uint32_t sig = Get32(head);
  return sig == kLocalHeaderSig || sig == kSpannedMarkerSig || sig == kSingleSpanMarkerSig;
}

// Searches the last 64 KiB + 22 bytes backwards for the record. A record whose
// comment ends exactly at the end of the file wins; a record followed by more
// bytes than its comment is taken only when nothing better is found.
std::optional<uint64_t> FindEndRecord(const ZipArchiveFile& file, std::vector<unsigned char>& tail,
                                      uint64_t& tailStart) {
  if (file.Size() < kEndSize) return std::nullopt;
  const uint64_t span = std::min<uint64_t>(file.Size(), kEndSize + kMaxCommentSize);
  tailStart = file.Size() - span;
  tail = ReadExactly(file, tailStart, static_cast<size_t>(span));
  std::optional<uint64_t> loose;
  for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
    if (Get32(&tail[i]) != kEndSig) continue;
    const size_t commentLength = Get16(&tail[i + 20]);
    const size_t after = tail.size() - i - kEndSize;
    if (commentLength == after) return tailStart + i;
    if (commentLength < after && !loose) loose = tailStart + i;
  }
  return loose;
}

void ReadZip64End(const ZipArchiveFile& file, EndRecord& end) {
  if (end.position < kZip64LocatorSize) return;
  const auto locator = ReadExactly(file, end.position - kZip64LocatorSize, kZip64LocatorSize);
  if (Get32(locator.data()) != kZip64LocatorSig) return;
  if (Get32(&locator[4]) != 0 || Get32(&locator[16]) > 1) end.otherVolumes = true;
  const uint64_t offset = Get64(&locator[8]);
  if (offset > end.position - kZip64LocatorSize) NotValid();
  const auto record = ReadExactly(file, offset, kZip64EndSize);
  if (Get32(record.data()) != kZip64EndSig) NotValid();
  if (Get32(&record[16]) != 0 || Get32(&record[20]) != 0) end.otherVolumes = true;
  end.entryCount = Get64(&record[32]);
  end.directorySize = Get64(&record[40]);
  end.directoryOffset = Get64(&record[48]);
  end.directoryLimit = offset;
}

EndRecord ReadEndRecord(const ZipArchiveFile& file, bool missingEndIsIncomplete) {
  std::vector<unsigned char> tail;
  uint64_t tailStart = 0;
  const auto position = FindEndRecord(file, tail, tailStart);
  if (!position) {
    if (missingEndIsIncomplete && StartsLikeZip(file)) throw EZipError(kZipIncomplete);
    NotValid();
  }
  const unsigned char* p = &tail[static_cast<size_t>(*position - tailStart)];
  EndRecord end;
  end.position = *position;
  end.otherVolumes = Get16(p + 4) != 0 || Get16(p + 6) != 0;
  end.entryCount = Get16(p + 10);
  end.directorySize = Get32(p + 12);
  end.directoryOffset = Get32(p + 16);
  end.directoryLimit = end.position;
  const size_t commentLength = Get16(p + 20);
  const size_t available = tail.size() - static_cast<size_t>(*position - tailStart) - kEndSize;
  end.comment.assign(reinterpret_cast<const char*>(p + kEndSize), std::min(commentLength, available));
  ReadZip64End(file, end);
  if (end.otherVolumes) {
    // The last volume of a split archive: the rest of the set is not here.
    throw EZipError(missingEndIsIncomplete ? kZipIncomplete : kZipNotValid);
  }
  if (end.directoryOffset > end.directoryLimit ||
      end.directorySize > end.directoryLimit - end.directoryOffset) {
    NotValid();
  }
  // Every entry takes at least 46 bytes of the directory.
  if (end.entryCount > end.directorySize / kCentralHeaderSize) NotValid();
  return end;
}

int64_t FileTimeToUnix(uint64_t fileTime) {
  // 100-ns intervals since 1601-01-01 to seconds since 1970-01-01.
  return static_cast<int64_t>(fileTime / 10000000ULL) - 11644473600LL;
}

void ReadExtraFields(const unsigned char* p, size_t length, ZipEntry& entry, bool needSize,
                     bool needCompressed, bool needOffset) {
  while (length >= 4) {
    const uint16_t id = Get16(p);
    const size_t size = Get16(p + 2);
    p += 4;
    length -= 4;
    if (size > length) break;  // a torn last field is ignored
    const unsigned char* data = p;
    if (id == 0x0001) {
      size_t at = 0;
      auto take = [&](uint64_t& field) {
        if (at + 8 > size) NotValid();
        field = Get64(data + at);
        at += 8;
      };
      if (needSize) take(entry.uncompressedSize);
      if (needCompressed) take(entry.compressedSize);
      if (needOffset) take(entry.localHeaderOffset);
      needSize = needCompressed = needOffset = false;
    } else if (id == 0x9901 && entry.method == 99 && size >= 7 && data[2] == 'A' && data[3] == 'E') {
      entry.aes = true;
      entry.aesVersion = Get16(data);
      entry.aesStrength = data[4];
      entry.aesMethod = Get16(data + 5);
    } else if (id == 0x5455 && size >= 5 && (data[0] & 1)) {
      entry.unixModTime = static_cast<int32_t>(Get32(data + 1));
    } else if (id == 0x000a && size >= 32 && !entry.unixModTime) {
      // Reserved 4 bytes, then tagged attributes; tag 1 holds three FILETIMEs.
      size_t at = 4;
      while (at + 4 <= size) {
        const uint16_t tag = Get16(data + at);
        const size_t tagSize = Get16(data + at + 2);
        at += 4;
        if (tagSize > size - at) break;
        if (tag == 1 && tagSize >= 8) entry.unixModTime = FileTimeToUnix(Get64(data + at));
        at += tagSize;
      }
    }
    p += size;
    length -= size;
  }
  // A field marked as moved to the Zip64 extra field that is not there.
  if (needSize || needCompressed || needOffset) NotValid();
}

}  // namespace

ZipArchiveFile::ZipArchiveFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  struct stat st {};
  if (!fd_.valid() || ::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw EZipError(kZipCannotOpen);
  size_ = static_cast<uint64_t>(st.st_size);
}

size_t ZipArchiveFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < length) {
    const ssize_t n = ::pread(fd_.get(), out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::optional<uint32_t> ZipEntry::UnixMode() const {
  const unsigned host = versionMadeBy >> 8;
  const uint32_t mode = externalAttributes >> 16;
  if ((host == 3 || host == 19) && mode != 0) return mode;  // Unix, OS X
  return std::nullopt;
}

ZipDirectory ReadZipDirectory(const ZipArchiveFile& file, bool missingEndIsIncomplete) {
  const EndRecord end = ReadEndRecord(file, missingEndIsIncomplete);
  const auto directory =
      ReadExactly(file, end.directoryOffset, static_cast<size_t>(end.directorySize));
  ZipDirectory result;
  result.comment = end.comment;
  result.entries.reserve(static_cast<size_t>(end.entryCount));
  size_t at = 0;
  for (uint64_t i = 0; i < end.entryCount; ++i) {
    if (directory.size() - at < kCentralHeaderSize) NotValid();
    const unsigned char* p = &directory[at];
    if (Get32(p) != kCentralHeaderSig) NotValid();
    const size_t nameLength = Get16(p + 28);
    const size_t extraLength = Get16(p + 30);
    const size_t commentLength = Get16(p + 32);
    const size_t total = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (directory.size() - at < total) NotValid();
    ZipEntry entry;
    entry.versionMadeBy = Get16(p + 4);
    entry.flags = Get16(p + 8);
    entry.utf8Name = entry.flags & 0x0800;
    entry.method = Get16(p + 10);
    entry.dosTime = Get16(p + 12);
    entry.dosDate = Get16(p + 14);
    entry.crc = Get32(p + 16);
    entry.compressedSize = Get32(p + 20);
    entry.uncompressedSize = Get32(p + 24);
    entry.externalAttributes = Get32(p + 38);
    entry.localHeaderOffset = Get32(p + 42);
    if (Get16(p + 34) != 0 && Get16(p + 34) != 0xFFFF) NotValid();  // starts on another volume
    entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength);
    ReadExtraFields(p + kCentralHeaderSize + nameLength, extraLength, entry,
                    entry.uncompressedSize == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                    entry.localHeaderOffset == 0xFFFFFFFF);
    result.entries.push_back(std::move(entry));
    at += total;
  }
  return result;
}

uint64_t ZipMemberDataOffset(const ZipArchiveFile& file, const ZipEntry& entry) {
  const auto header = ReadExactly(file, entry.localHeaderOffset, kLocalHeaderSize);
  if (Get32(header.data()) != kLocalHeaderSig) NotValid();
  return entry.localHeaderOffset + kLocalHeaderSize + Get16(&header[26]) + Get16(&header[28]);
}

}  // namespace qvn
