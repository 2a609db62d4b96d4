#include "base/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "base/TempName.h"

namespace qvn {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

void UniqueFd::reset(int fd) {
  const int old = std::exchange(fd_, fd);
  if (old >= 0) ::close(old);
}

bool UniqueFd::Close() {
  const int fd = release();
  return fd < 0 || ::close(fd) == 0;
}

bool ReadAll(int fd, std::string& out, uint64_t maxBytes) {
  char buffer[65536];
  uint64_t done = 0;
  while (done < maxBytes) {
    const uint64_t want = std::min<uint64_t>(sizeof buffer, maxBytes - done);
    const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(want));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    done += static_cast<uint64_t>(n);
  }
  return true;
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out, uint64_t maxBytes,
                         OverCap overCap) {
  out.clear();
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Failed;
  // One byte past the cap tells a file that is too long, whatever its size
  // says (files of /proc report 0).
  const uint64_t want = overCap == OverCap::Fail && maxBytes < UINT64_MAX ? maxBytes + 1 : maxBytes;
  if (!ReadAll(fd.get(), out, want)) return ReadStatus::Failed;
  if (out.size() > maxBytes) {
    out.clear();
    return ReadStatus::Failed;
  }
  return ReadStatus::Ok;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

mode_t ProcessUmask() {
  std::string status;
  if (ReadWholeFile("/proc/self/status", status, 1 << 20, OverCap::Truncate) == ReadStatus::Ok) {
    const std::size_t at = status.find("\nUmask:");
    if (at != std::string::npos) {
      char* end = nullptr;
      const unsigned long mask = std::strtoul(status.c_str() + at + 7, &end, 8);
      if (end != status.c_str() + at + 7 && mask <= 0777) return static_cast<mode_t>(mask);
    }
  }
  return 022;
}

namespace {

bool SyncFolderFd(int folderFd) {
  return ::fsync(folderFd) == 0 || errno == EINVAL || errno == EROFS;
}

bool FlushAndClose(UniqueFd& file) {
  const bool flushed = ::fsync(file.get()) == 0;
  return file.Close() && flushed;
}

}  // namespace

bool SyncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && SyncFolderFd(fd.get());
}

bool CommitReplacement(UniqueFd& file, int folderFd, const std::string& tempName,
                       const std::string& targetName) {
  if (!file.valid() || !FlushAndClose(file)) return false;
  if (::renameat(folderFd, tempName.c_str(), folderFd, targetName.c_str()) != 0) return false;
  return SyncFolderFd(folderFd);
}

bool CommitReplacement(UniqueFd& file, const std::filesystem::path& temp,
                       const std::filesystem::path& target) {
  const UniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return false;
  if (!file.valid() || !FlushAndClose(file)) return false;
  if (::rename(temp.c_str(), target.c_str()) != 0) return false;
  return SyncFolderFd(folder.get());
}

namespace {

// Creates a new temporary ".<name>.<random>.tmp" beside target (exclusively) and writes bytes with
// the permission bits mode into it; the file stays open in fd. An empty path
// when a step failed (nothing is left).
std::filesystem::path WriteNewBeside(const std::filesystem::path& target, std::string_view bytes,
                                     mode_t mode, UniqueFd& fd) {
  const std::string prefix = (target.parent_path() / ("." + target.filename().string() + ".")).string();
  std::string name;
  fd = CreateTemporaryFile(AT_FDCWD, prefix, 0600, name);
  if (!fd.valid()) return {};
  if (!WriteAll(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0) {
    fd.reset();
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes,
                                           mode_t mode) {
  UniqueFd fd;
  const std::filesystem::path temp = WriteNewBeside(target, bytes, mode, fd);
  if (temp.empty()) return {};
  if (!FlushAndClose(fd)) {
    ::unlink(temp.c_str());
    return {};
  }
  return temp;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
  UniqueFd fd;
  const std::filesystem::path temp = WriteNewBeside(target, bytes, mode, fd);
  if (temp.empty()) return false;
  if (!CommitReplacement(fd, temp, target)) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace qvn
