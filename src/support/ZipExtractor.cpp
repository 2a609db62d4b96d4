#include "support/ZipExtractor.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

#include "base/PosixFile.h"
#include "base/TextCodec.h"
#include "support/Crc32.h"
#include "support/ZipCrypto.h"
#include "support/ZipFormat.h"
#include "support/ZipInflate.h"
#include "support/ZipTarget.h"

namespace qvn {

namespace {

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += len;
  }
  return true;
}

// Names are UTF-8 when flagged so (or when they happen to be valid UTF-8);
// others come from Windows archivers and are read as Windows-1252.
std::string NameAsUtf8(const ZipEntry& entry) {
  if (entry.utf8Name || IsValidUtf8(entry.name)) return entry.name;
  return Cp1252ToUtf8(entry.name);
}

// The member's file name without any folder part ('/' or '\'); empty when the
// name cannot be used as a file name in the destination folder.
std::string BareName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  if (bare == "." || bare == ".." || bare.find('\0') != std::string::npos ||
      bare.rfind(kZipTempPrefix, 0) == 0) {
    bare.clear();
  }
  return bare;
}

std::optional<int64_t> DosTimeToUnix(uint16_t date, uint16_t time) {
  std::tm tm{};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  tm.tm_isdst = -1;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59) {
    return std::nullopt;
  }
  const time_t t = std::mktime(&tm);
  if (t == static_cast<time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

// Member data: [start, start + size) of the archive, read in blocks.
class DataReader {
 public:
  DataReader(const ZipArchiveFile& file, uint64_t start) : file_(file), at_(start) {}
  // Reads exactly `length` bytes; raises "Premature end of file reached" when the
  // archive ends first.
  void Read(unsigned char* buffer, size_t length) {
    if (file_.ReadAt(at_, buffer, length) != length) throw EZipError(kZipPrematureEnd);
    at_ += length;
  }

 private:
  const ZipArchiveFile& file_;
  uint64_t at_;
};

// The decryption layer in front of the decoder (none, PKWARE or AES).
struct MemberCipher {
  std::optional<PkwareDecryptor> pkware;
  std::unique_ptr<AesDecryptor> aes;
  uint64_t headerSize = 0;   // bytes before the encrypted data
  uint64_t trailerSize = 0;  // bytes after it (AES authentication code)

  bool Decrypt(unsigned char* data, size_t length) {
    if (pkware) pkware->Decrypt(data, length);
    return !aes || aes->Decrypt(data, length);
  }
};

class MemberExtraction {
 public:
  MemberExtraction(const TZipExtractor& settings, const ZipArchiveFile& file,
                   const ZipDestination& destination, const ZipEntry& entry, mode_t umask)
      : settings_(settings), file_(file), destination_(destination), entry_(entry), umask_(umask) {}

  ZipMemberOutcome Run(const std::string& bare);

 private:
  std::optional<ZipMemberOutcome> OpenCipher(DataReader& reader, MemberCipher& cipher);
  ZipMemberOutcome Decode(DataReader& reader, MemberCipher& cipher, ZipTempFile& temp,
                          uint64_t payload);
  mode_t FinalMode(std::optional<mode_t> existing) const;
  void Pump() const {
    if (settings_.DoProcessMessages) qvn::Pump(settings_.OnProcessMessages);
  }

  const TZipExtractor& settings_;
  const ZipArchiveFile& file_;
  const ZipDestination& destination_;
  const ZipEntry& entry_;
  mode_t umask_;
  uint32_t crc_ = kCrcInitialRegister;
};

std::optional<ZipMemberOutcome> MemberExtraction::OpenCipher(DataReader& reader,
                                                             MemberCipher& cipher) {
  if (!entry_.Encrypted()) {
    if (entry_.aes) return ZipMemberOutcome::Unsupported;
    return std::nullopt;
  }
  if (entry_.StrongEncryption()) return ZipMemberOutcome::Unsupported;
  if (entry_.aes) {
    const size_t saltSize = AesDecryptor::SaltSize(entry_.aesStrength);
    if (saltSize == 0) return ZipMemberOutcome::Unsupported;
    cipher.headerSize = saltSize + AesDecryptor::kVerifierSize;
    cipher.trailerSize = AesDecryptor::kAuthCodeSize;
    if (entry_.compressedSize < cipher.headerSize + cipher.trailerSize) {
      return ZipMemberOutcome::CorruptData;
    }
    unsigned char header[16 + AesDecryptor::kVerifierSize];
    reader.Read(header, cipher.headerSize);
    cipher.aes = std::make_unique<AesDecryptor>();
    if (!cipher.aes->Init(settings_.Password, entry_.aesStrength, header, header + saltSize)) {
      return ZipMemberOutcome::WrongPassword;
    }
    return std::nullopt;
  }
  cipher.headerSize = PkwareDecryptor::kHeaderSize;
  if (entry_.compressedSize < cipher.headerSize) return ZipMemberOutcome::CorruptData;
  unsigned char header[PkwareDecryptor::kHeaderSize];
  reader.Read(header, sizeof header);
  cipher.pkware.emplace(settings_.Password);
  const auto check = static_cast<unsigned char>(entry_.HasDataDescriptor() ? entry_.dosTime >> 8
                                                                           : entry_.crc >> 24);
  if (!cipher.pkware->CheckHeader(header, check)) return ZipMemberOutcome::WrongPassword;
  return std::nullopt;
}

ZipMemberOutcome MemberExtraction::Decode(DataReader& reader, MemberCipher& cipher,
                                          ZipTempFile& temp, uint64_t payload) {
  const uint16_t method = entry_.DataMethod();
  auto decoder = MakeZipDecoder(method);
  if (!decoder) throw EZipError(kZipUnknownMethod, kZipErrorCaption);
  if (method == 0 && payload < entry_.uncompressedSize) throw EZipError(kZipPrematureEnd);

  uint64_t written = 0;
  bool oversize = false;
  bool writeFailed = false;
  const ZipSink sink = [&](const unsigned char* data, size_t length) {
    if (length > entry_.uncompressedSize - written) {
      oversize = true;
      return false;
    }
    CrcUpdate(data, length, crc_);
    if (!temp.Write(data, length)) {
      writeFailed = true;
      return false;
    }
    written += length;
    return true;
  };

  std::vector<unsigned char> block(kZipBlockSize);
  uint64_t remaining = payload;
  ZipDecodeStatus status = ZipDecodeStatus::NeedInput;
  do {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, block.size()));
    reader.Read(block.data(), n);
    if (!cipher.Decrypt(block.data(), n)) return ZipMemberOutcome::CorruptData;
    remaining -= n;
    status = decoder->Feed(block.data(), n, remaining == 0, sink);
    Pump();
  } while (status == ZipDecodeStatus::NeedInput && remaining > 0);

  if (oversize) return ZipMemberOutcome::LargerThanDeclared;
  if (writeFailed) return ZipMemberOutcome::NotWritable;
  if (status != ZipDecodeStatus::Finished || written != entry_.uncompressedSize) {
    return ZipMemberOutcome::CorruptData;
  }
  if (cipher.aes) {
    // The remaining input after a finished deflate stream is authenticated too.
    while (remaining > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, block.size()));
      reader.Read(block.data(), n);
      if (!cipher.Decrypt(block.data(), n)) return ZipMemberOutcome::CorruptData;
      remaining -= n;
    }
    unsigned char code[AesDecryptor::kAuthCodeSize];
    reader.Read(code, sizeof code);
    if (!cipher.aes->Verify(code)) return ZipMemberOutcome::AuthMismatch;
  }
  // AE-2 members store no CRC (the authentication code replaces it). Every other
  // member is checked, also one whose stored CRC is 0: a zeroed CRC must not let
  // damaged data replace an installed file.
  const bool crcStored = !(entry_.aes && entry_.aesVersion == 2);
  if (crcStored && ~crc_ != entry_.crc) return ZipMemberOutcome::CrcMismatch;
  return ZipMemberOutcome::Extracted;
}

mode_t MemberExtraction::FinalMode(std::optional<mode_t> existing) const {
  mode_t mode = existing ? (*existing & 0777) : (0666 & ~umask_);
  if (!settings_.RetainAttributes) return mode;
  // Stored Unix permissions, less what the umask takes from new files: a
  // package made under umask 000 must not install writable programs for
  // everyone. Set-id, sticky and file type bits are never applied.
  if (const auto unixMode = entry_.UnixMode(); unixMode && (*unixMode & 0777)) {
    mode = *unixMode & 0777 & ~umask_;
  }
  if (entry_.externalAttributes & 0x01) mode &= ~mode_t{0222};  // DOS read-only
  return mode;
}

ZipMemberOutcome MemberExtraction::Run(const std::string& bare) {
  // Every member but a folder becomes a regular file with the stored content,
  // whatever type its stored mode names (a pipe, a link, a device): the data
  // is what the package delivers.
  if (const auto unixMode = entry_.UnixMode(); unixMode && (*unixMode & S_IFMT) == S_IFDIR) {
    return ZipMemberOutcome::SkippedName;
  }
  const uint64_t dataStart = ZipMemberDataOffset(file_, entry_);
  if (dataStart > file_.Size() || entry_.compressedSize > file_.Size() - dataStart) {
    throw EZipError(kZipPrematureEnd);
  }
  DataReader reader(file_, dataStart);
  MemberCipher cipher;
  if (const auto refused = OpenCipher(reader, cipher)) return *refused;

  mode_t existingMode = 0;
  const ZipTargetState state = destination_.Inspect(bare, &existingMode);
  const bool force = settings_.ReplaceReadOnly;
  if (state == ZipTargetState::NotFile) return ZipMemberOutcome::TargetNotFile;
  if (state != ZipTargetState::Absent && settings_.OverwriteMode == TOverwriteMode::Never) {
    return ZipMemberOutcome::TargetExists;
  }
  if (state == ZipTargetState::ReadOnly && !force) return ZipMemberOutcome::TargetReadOnly;
  if (state == ZipTargetState::Busy && !force) return ZipMemberOutcome::TargetBusy;

  ZipTempFile temp(destination_);
  if (!temp.IsOpen()) return ZipMemberOutcome::NotWritable;
  const uint64_t payload = entry_.compressedSize - cipher.headerSize - cipher.trailerSize;
  const ZipMemberOutcome outcome = Decode(reader, cipher, temp, payload);
  if (outcome != ZipMemberOutcome::Extracted) return outcome;

  std::optional<mode_t> existing;
  if (state != ZipTargetState::Absent) existing = existingMode;
  temp.SetModeAndTime(FinalMode(existing),
                      entry_.unixModTime ? entry_.unixModTime
                                         : DosTimeToUnix(entry_.dosDate, entry_.dosTime));
  // The target may have changed while the member was decoded.
  if (destination_.Inspect(bare) == ZipTargetState::NotFile) return ZipMemberOutcome::TargetNotFile;
  return temp.CommitAs(bare) ? ZipMemberOutcome::Extracted : ZipMemberOutcome::ReplaceFailed;
}

bool Selected(const TZipExtractor& settings, const std::string& name, const std::string& bare) {
  if (settings.DoAll) return true;
  return std::any_of(settings.FilesList.begin(), settings.FilesList.end(),
                     [&](const std::string& wanted) { return wanted == bare || wanted == name; });
}

}  // namespace

int TZipExtractor::Extract() {
  results_.clear();
  const ZipArchiveFile file(ZipName);
  const ZipDirectory directory =
      ReadZipDirectory(file, IncompleteZipMode == TIncompleteZipMode::izAssumeMulti);
  const ZipDestination destination(DestDir);
  const mode_t umask = ProcessUmask();
  int count = 0;
  for (const ZipEntry& entry : directory.entries) {
    if (DoProcessMessages) Pump(OnProcessMessages);
    ZipMemberResult result;
    result.name = NameAsUtf8(entry);
    const std::string bare = BareName(result.name);
    if (bare.empty()) {
      result.outcome = ZipMemberOutcome::SkippedName;
    } else if (!Selected(*this, result.name, bare)) {
      result.outcome = ZipMemberOutcome::NotSelected;
    } else if (!destination.IsOpen()) {
      result.outcome = ZipMemberOutcome::NotWritable;
    } else {
      result.outcome = MemberExtraction(*this, file, destination, entry, umask).Run(bare);
    }
    if (result.outcome == ZipMemberOutcome::Extracted) ++count;
    results_.push_back(std::move(result));
  }
  return count;
}

const char* ToString(ZipMemberOutcome outcome) {
  switch (outcome) {
    case ZipMemberOutcome::Extracted: return "extracted";
    case ZipMemberOutcome::SkippedName: return "skipped name";
    case ZipMemberOutcome::NotSelected: return "not selected";
    case ZipMemberOutcome::WrongPassword: return "wrong password";
    case ZipMemberOutcome::Unsupported: return "unsupported encryption";
    case ZipMemberOutcome::TargetExists: return "target exists";
    case ZipMemberOutcome::TargetReadOnly: return "target read-only";
    case ZipMemberOutcome::TargetBusy: return "target busy";
    case ZipMemberOutcome::TargetNotFile: return "target not a plain file";
    case ZipMemberOutcome::NotWritable: return "destination not writable";
    case ZipMemberOutcome::LargerThanDeclared: return kZipLargerThanDeclared;
    case ZipMemberOutcome::CorruptData: return "corrupt data";
    case ZipMemberOutcome::CrcMismatch: return "CRC mismatch";
    case ZipMemberOutcome::AuthMismatch: return "authentication code mismatch";
    case ZipMemberOutcome::ReplaceFailed: return "replace failed";
  }
  return "?";
}

}  // namespace qvn
