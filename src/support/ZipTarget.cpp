#include "support/ZipTarget.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/FileInUse.h"

namespace qvn {

namespace {

std::string RandomTempName() {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const uint64_t fallback = static_cast<uint64_t>(::getpid()) << 32 ^
                              static_cast<uint64_t>(std::time(nullptr)) ^
                              reinterpret_cast<uintptr_t>(&bytes);
    std::memcpy(bytes, &fallback, sizeof bytes);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name = kZipTempPrefix;
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name + ".tmp";
}

}  // namespace

ZipDestination::ZipDestination(const std::string& path)
    : fd_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ZipTargetState ZipDestination::Inspect(const std::string& name, mode_t* mode) const {
  struct stat st {};
  if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? ZipTargetState::Absent : ZipTargetState::NotFile;
  }
  if (mode) *mode = st.st_mode & 07777;
  if (!S_ISREG(st.st_mode)) return ZipTargetState::NotFile;
  if (!(st.st_mode & S_IWUSR)) return ZipTargetState::ReadOnly;
  // A running program's executable refuses to be opened for writing.
  const UniqueFd writable(::openat(fd_.get(), name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!writable.valid() && errno == ETXTBSY) return ZipTargetState::Busy;
  if (platform::MappedByAProcess(st.st_dev, st.st_ino)) return ZipTargetState::Busy;
  return ZipTargetState::Replaceable;
}

ZipTempFile::ZipTempFile(const ZipDestination& folder) : folder_(folder) {
  if (!folder.IsOpen()) return;
  for (int attempt = 0; attempt < 8 && !fd_.valid(); ++attempt) {
    name_ = RandomTempName();
    fd_.reset(::openat(folder.Fd(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd_.valid() && errno != EEXIST) break;
  }
}

ZipTempFile::~ZipTempFile() {
  fd_.reset();
  if (!committed_ && !name_.empty() && folder_.IsOpen()) ::unlinkat(folder_.Fd(), name_.c_str(), 0);
}

bool ZipTempFile::Write(const unsigned char* data, size_t length) {
  return WriteAll(fd_.get(), std::string_view(reinterpret_cast<const char*>(data), length));
}

void ZipTempFile::SetModeAndTime(mode_t mode, std::optional<int64_t> modTime) {
  if (!fd_.valid()) return;
  (void)::fchmod(fd_.get(), mode & 0777);
  if (modTime) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modTime), 0}};
    (void)::futimens(fd_.get(), times);
  }
}

bool ZipTempFile::CommitAs(const std::string& name) {
  if (!fd_.valid()) return false;
  // Flushed before and after the rename: once Extract has counted the member,
  // the installation it records survives a crash.
  if (!CommitReplacement(fd_, folder_.Fd(), name_, name)) {
    // A rename that happened cannot be taken back; only a temporary file still
    // there is removed.
    struct stat st {};
    committed_ = ::fstatat(folder_.Fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace qvn
