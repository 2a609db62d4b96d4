#include "support/ZipTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/TempName.h"
#include "platform/FileInUse.h"

namespace qvn {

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
  fd_ = CreateTemporaryFile(folder.Fd(), kZipTempPrefix, 0600, name_);
}

ZipTempFile::~ZipTempFile() {
  fd_.reset();
  if (!committed_ && !name_.empty() && folder_.IsOpen()) ::unlinkat(folder_.Fd(), name_.c_str(), 0);
}

namespace {

// How much written data gathers before its disk write is started.
constexpr uint64_t kWriteBackSpan = uint64_t{8} << 20;

}  // namespace

bool ZipTempFile::Write(const unsigned char* data, size_t length) {
  if (!WriteAll(fd_.get(), std::string_view(reinterpret_cast<const char*>(data), length))) {
    return false;
  }
  written_ += length;
  if (written_ - writeBackAt_ >= kWriteBackSpan) {
    // Only starts the write; a file system that cannot do it leaves all the
    // work to the flush on commit, which is what counts.
    (void)::sync_file_range(fd_.get(), static_cast<off_t>(writeBackAt_),
                            static_cast<off_t>(written_ - writeBackAt_), SYNC_FILE_RANGE_WRITE);
    writeBackAt_ = written_;
  }
  return true;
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
