#include "support/ZipTarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/TempName.h"

namespace qvn {

namespace {

// One line of /proc/PID/maps: "addr perms offset MAJ:MIN inode path".
bool MapsLineNames(const char* line, unsigned major, unsigned minor, unsigned long long inode) {
  unsigned maj = 0, min = 0;
  unsigned long long ino = 0;
  if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &maj, &min, &ino) != 3) return false;
  return ino == inode && maj == major && min == minor;
}

bool ProcessMaps(const char* pid, dev_t device, ino_t inode) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
  struct stat st {};
  if (::stat(path, &st) == 0 && st.st_dev == device && st.st_ino == inode) return true;
  std::snprintf(path, sizeof path, "/proc/%s/maps", pid);
  FILE* maps = std::fopen(path, "re");
  if (!maps) return false;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps)) {
    found = MapsLineNames(line, major(device), minor(device), inode);
    // Skip the rest of an overlong line.
    while (!std::strchr(line, '\n') && std::fgets(line, sizeof line, maps)) {
    }
  }
  std::fclose(maps);
  return found;
}

}  // namespace

bool FileMappedByProcess(dev_t device, ino_t inode) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(proc);
    if (!entry) break;
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    found = ProcessMaps(entry->d_name, device, inode);
  }
  ::closedir(proc);
  return found;
}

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
  if (FileMappedByProcess(st.st_dev, st.st_ino)) return ZipTargetState::Busy;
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
  if (!fd_.Close() || ::renameat(folder_.Fd(), name_.c_str(), folder_.Fd(), name.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace qvn
