#include "platform/FileInUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qvn::platform {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// True when a line of /proc/PID/maps ("addr perms offset MAJ:MIN inode path")
// names the file with this device and inode.
bool MapsLineNames(const char* line, unsigned devMajor, unsigned devMinor, unsigned long long inode) {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long long lineInode = 0;
  if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &major, &minor, &lineInode) != 3) return false;
  return lineInode == inode && major == devMajor && minor == devMinor;
}

// Whether a running process of this user executes or maps the file. Processes
// whose maps cannot be read (other users') are skipped.
bool MappedByAProcess(const struct stat& file) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return false;
  const unsigned devMajor = major(file.st_dev);
  const unsigned devMinor = minor(file.st_dev);
  const auto inode = static_cast<unsigned long long>(file.st_ino);
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string maps = std::string("/proc/") + entry->d_name + "/maps";
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(maps.c_str(), "re"));
    if (!in) continue;
    char line[4096];
    while (std::fgets(line, sizeof line, in.get()) != nullptr) {
      if (MapsLineNames(line, devMajor, devMinor, inode)) return true;
    }
  }
  return false;
}

// Opens the file for reading and writing; false when that is refused (also
// for a running executable, which the kernel keeps from being written).
bool OpensForWriting(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool FileInUse(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode) && MappedByAProcess(st)) return true;

  // Made writable for the moment, as the test needs write access, and restored.
  const mode_t mode = st.st_mode & 07777;
  const bool madeWritable = (mode & S_IWUSR) == 0 && ::chmod(file.c_str(), mode | S_IWUSR) == 0;
  const bool opens = OpensForWriting(file);
  if (madeWritable) (void)::chmod(file.c_str(), mode);
  return !opens;
}

}  // namespace qvn::platform
