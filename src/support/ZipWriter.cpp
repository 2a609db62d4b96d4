#include "support/ZipWriter.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "support/ZipCrypto.h"
#include "support/ZipFormat.h"
#include "support/ZipInflate.h"

namespace qvn {

namespace {

constexpr uint32_t kMax32 = 0xFFFFFFFFu;
constexpr uint16_t kMax16 = 0xFFFF;
constexpr unsigned kAesStrength256 = 3;
constexpr uint16_t kMethodAes = 99;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kMadeByUnix = (3 << 8) | 63;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v & kMax32));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
uint32_t Clip32(uint64_t v, bool inExtra) { return inExtra ? kMax32 : static_cast<uint32_t>(v); }

bool NeedsUtf8Flag(const std::string& name) {
  for (unsigned char c : name) {
    if (c >= 0x80) return true;
  }
  return false;
}

uint16_t VersionNeeded(const ZipWriter::Member& m) {
  if (m.aes) return 51;
  return m.zip64 ? 45 : 20;
}

uint16_t Flags(const ZipWriter::Member& m) {
  return static_cast<uint16_t>((m.aes ? kFlagEncrypted : 0) | (NeedsUtf8Flag(m.name) ? kFlagUtf8 : 0));
}

// The WinZip AES field: AE-2, vendor "AE", strength, the method behind it.
void PutAesExtra(std::string& out) {
  Put16(out, 0x9901);
  Put16(out, 7);
  Put16(out, 2);
  out += "AE";
  out.push_back(static_cast<char>(kAesStrength256));
  Put16(out, kMethodDeflate);
}

// Extended timestamp: the modification time in seconds since 1970 (UTC).
void PutTimeExtra(std::string& out, int64_t modTime) {
  Put16(out, 0x5455);
  Put16(out, 5);
  out.push_back(1);
  Put32(out, static_cast<uint32_t>(modTime));
}

// The fields the local and the central header share, from the version
// needed to the length of the extra field.
void PutEntryFields(std::string& h, const ZipWriter::Member& m, std::size_t extraSize) {
  Put16(h, VersionNeeded(m));
  Put16(h, Flags(m));
  Put16(h, m.method);
  Put16(h, m.dosTime);
  Put16(h, m.dosDate);
  Put32(h, m.crc);
  Put32(h, Clip32(m.compressedSize, m.zip64));
  Put32(h, Clip32(m.uncompressedSize, m.zip64));
  Put16(h, static_cast<uint16_t>(m.name.size()));
  Put16(h, static_cast<uint16_t>(extraSize));
}

std::string LocalHeader(const ZipWriter::Member& m) {
  std::string extra;
  if (m.zip64) {
    Put16(extra, 0x0001);
    Put16(extra, 16);
    Put64(extra, m.uncompressedSize);
    Put64(extra, m.compressedSize);
  }
  PutTimeExtra(extra, m.modTime);
  if (m.aes) PutAesExtra(extra);
  std::string h;
  Put32(h, kLocalHeaderSig);
  PutEntryFields(h, m, extra.size());
  return h + m.name + extra;
}

std::string CentralHeader(const ZipWriter::Member& m, bool forceZip64) {
  const bool offsetInExtra = forceZip64 || m.offset >= kMax32;
  std::string extra;
  if (m.zip64 || offsetInExtra) {
    std::string fields;
    if (m.zip64) {
      Put64(fields, m.uncompressedSize);
      Put64(fields, m.compressedSize);
    }
    if (offsetInExtra) Put64(fields, m.offset);
    Put16(extra, 0x0001);
    Put16(extra, static_cast<uint16_t>(fields.size()));
    extra += fields;
  }
  PutTimeExtra(extra, m.modTime);
  if (m.aes) PutAesExtra(extra);
  std::string h;
  Put32(h, kCentralHeaderSig);
  Put16(h, kMadeByUnix);
  PutEntryFields(h, m, extra.size());
  Put16(h, 0);  // comment
  Put16(h, 0);  // disk
  Put16(h, 0);  // internal attributes
  Put32(h, (m.mode & 0xFFFF) << 16 | ((m.mode & S_IWUSR) ? 0 : 0x01));
  Put32(h, Clip32(m.offset, offsetInExtra));
  return h + m.name + extra;
}

std::string EndRecords(uint64_t count, uint64_t directoryOffset, uint64_t directorySize,
                       bool forceZip64) {
  const bool zip64 = forceZip64 || count >= kMax16 || directoryOffset >= kMax32 ||
                     directorySize >= kMax32;
  std::string out;
  if (zip64) {
    const uint64_t recordOffset = directoryOffset + directorySize;
    Put32(out, kZip64EndSig);
    Put64(out, 44);  // size of the rest of the record
    Put16(out, kMadeByUnix);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, count);
    Put64(out, count);
    Put64(out, directorySize);
    Put64(out, directoryOffset);
    Put32(out, kZip64LocatorSig);
    Put32(out, 0);
    Put64(out, recordOffset);
    Put32(out, 1);
  }
  Put32(out, kEndSig);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, zip64 ? kMax16 : static_cast<uint16_t>(count));
  Put16(out, zip64 ? kMax16 : static_cast<uint16_t>(count));
  Put32(out, zip64 ? kMax32 : static_cast<uint32_t>(directorySize));
  Put32(out, zip64 ? kMax32 : static_cast<uint32_t>(directoryOffset));
  Put16(out, 0);
  return out;
}

void SetDosTime(ZipWriter::Member& m) {
  const time_t t = static_cast<time_t>(m.modTime);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) {
    m.dosDate = (0 << 9) | (1 << 5) | 1;  // 1 January 1980
    m.dosTime = 0;
    return;
  }
  m.dosDate = static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  m.dosTime = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

bool PwriteAll(int fd, const std::string& bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

struct DeflateStream {
  z_stream z{};
  bool ready = false;
  DeflateStream() {
    ready = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~DeflateStream() {
    if (ready) deflateEnd(&z);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

}  // namespace

ZipWriter::ZipWriter(std::filesystem::path target, uint64_t zip64From)
    : target_(std::move(target)), zip64From_(zip64From) {
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::string name = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_.reset(::mkostemp(name.data(), O_CLOEXEC));
  if (fd_.valid()) {
    temp_ = name;
  } else {
    failed_ = true;
  }
}

ZipWriter::~ZipWriter() {
  fd_.reset();
  if (!finished_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ZipWriter::Write(const std::string& bytes) {
  if (failed_ || !WriteAll(fd_.get(), bytes)) {
    failed_ = true;
    return false;
  }
  position_ += bytes.size();
  return true;
}

bool ZipWriter::AddFile(const std::filesystem::path& source, const std::string& name,
                        const std::string& password) {
  if (failed_ || finished_ || name.empty() || name.size() > kMax16) return failed_ = true, false;
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!in.valid() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    failed_ = true;
    return false;
  }
  Member m;
  m.name = name;
  m.aes = !password.empty();
  m.method = m.aes ? kMethodAes : kMethodDeflate;
  m.modTime = st.st_mtim.tv_sec;
  m.mode = static_cast<uint32_t>(S_IFREG | (st.st_mode & 0777));
  m.uncompressedSize = static_cast<uint64_t>(st.st_size);
  m.zip64 = m.uncompressedSize >= zip64From_;
  m.offset = position_;
  SetDosTime(m);
  // The header is written with sizes and CRC still open and rewritten once
  // they are known; its length does not change.
  const std::string provisional = LocalHeader(m);
  if (!Write(provisional)) return false;
  if (!WriteMemberData(in.get(), m, password)) return failed_ = true, false;
  if (!m.zip64 && m.compressedSize >= kMax32) return failed_ = true, false;
  const std::string header = LocalHeader(m);
  if (header.size() != provisional.size() || !PwriteAll(fd_.get(), header, m.offset)) {
    return failed_ = true, false;
  }
  members_.push_back(std::move(m));
  return true;
}

bool ZipWriter::WriteMemberData(int source, Member& m, const std::string& password) {
  DeflateStream deflater;
  if (!deflater.ready) return false;
  AesEncryptor aes;
  if (m.aes) {
    unsigned char header[16 + AesDecryptor::kVerifierSize];
    if (RAND_bytes(header, 16) != 1 || !aes.Init(password, kAesStrength256, header, header + 16)) {
      return false;
    }
    if (!Write(std::string(reinterpret_cast<char*>(header), sizeof header))) return false;
  }
  const uint64_t dataStart = position_;
  std::string input(kZipBlockSize, '\0');
  std::string output(kZipBlockSize, '\0');
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t read = 0;
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const ssize_t n = ::read(source, input.data(), input.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    read += static_cast<uint64_t>(n);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(n));
    flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    deflater.z.next_in = reinterpret_cast<Bytef*>(input.data());
    deflater.z.avail_in = static_cast<uInt>(n);
    do {
      deflater.z.next_out = reinterpret_cast<Bytef*>(output.data());
      deflater.z.avail_out = static_cast<uInt>(output.size());
      const int status = deflate(&deflater.z, flush);
      if (status == Z_STREAM_ERROR) return false;
      const size_t produced = output.size() - deflater.z.avail_out;
      auto* bytes = reinterpret_cast<unsigned char*>(output.data());
      if (m.aes && !aes.Encrypt(bytes, produced)) return false;
      if (!Write(output.substr(0, produced))) return false;
    } while (deflater.z.avail_out == 0);
  }
  // The file changed size while it was read: the package would not match it.
  if (read != m.uncompressedSize) return false;
  if (m.aes) {
    unsigned char code[AesDecryptor::kAuthCodeSize];
    if (!aes.Finish(code) || !Write(std::string(reinterpret_cast<char*>(code), sizeof code))) {
      return false;
    }
  }
  // AE-2 stores no CRC: the authentication code protects the data.
  m.crc = m.aes ? 0 : static_cast<uint32_t>(crc);
  m.compressedSize = position_ - dataStart + (m.aes ? 16 + AesDecryptor::kVerifierSize : 0);
  return true;
}

bool ZipWriter::Finish() {
  if (failed_ || finished_) return false;
  const bool forceZip64 = zip64From_ == 0;
  const uint64_t directoryOffset = position_;
  std::string directory;
  for (const Member& m : members_) directory += CentralHeader(m, forceZip64);
  if (!Write(directory) ||
      !Write(EndRecords(members_.size(), directoryOffset, directory.size(), forceZip64))) {
    return false;
  }
  if (::fchmod(fd_.get(), 0644) != 0 || ::fsync(fd_.get()) != 0 || !fd_.Close() ||
      ::rename(temp_.c_str(), target_.c_str()) != 0) {
    failed_ = true;
    return false;
  }
  finished_ = true;
  std::filesystem::path folder = target_.parent_path();
  SyncFolder(folder.empty() ? std::filesystem::path(".") : folder);
  return true;
}

}  // namespace qvn
