#include "base/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
                         bool regularOnly) {
  out.clear();
  const int flags = O_RDONLY | O_CLOEXEC | (regularOnly ? O_NOCTTY | O_NONBLOCK : 0);
  const UniqueFd fd(::open(path.c_str(), flags));
  if (!fd.valid()) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
  if (regularOnly) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Failed;
  }
  return ReadAll(fd.get(), out, maxBytes) ? ReadStatus::Ok : ReadStatus::Failed;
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

void SyncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes,
                                           mode_t mode) {
  const std::string prefix = (target.parent_path() / ("." + target.filename().string() + ".")).string();
  std::string name;
  UniqueFd fd = CreateTemporaryFile(AT_FDCWD, prefix, 0600, name);
  if (!fd.valid()) return {};
  const bool written = WriteAll(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  if (!fd.Close() || !written) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
  const std::filesystem::path temp = WriteTemporaryBeside(target, bytes, mode);
  if (temp.empty()) return false;
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

}  // namespace qvn
