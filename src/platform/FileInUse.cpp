#include "platform/FileInUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Whether the process with this id executes or maps the file.
bool ProcessUses(const char* pid, dev_t device, ino_t inode) {
  const std::string base = std::string("/proc/") + pid;
  struct stat exe {};
  if (::stat((base + "/exe").c_str(), &exe) == 0 && exe.st_dev == device && exe.st_ino == inode) {
    return true;
  }
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen((base + "/maps").c_str(), "re"));
  if (!in) return false;
  const unsigned devMajor = major(device);
  const unsigned devMinor = minor(device);
  const auto wanted = static_cast<unsigned long long>(inode);
  char line[4096];
  while (std::fgets(line, sizeof line, in.get()) != nullptr) {
    if (MapsLineNames(line, devMajor, devMinor, wanted)) return true;
    // The rest of an overlong line (a long path) is no line of its own.
    while (std::strchr(line, '\n') == nullptr && std::fgets(line, sizeof line, in.get()) != nullptr) {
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

bool MappedByAProcess(dev_t device, ino_t inode) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return false;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    if (ProcessUses(entry->d_name, device, inode)) return true;
  }
  return false;
}

bool FileInUse(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode) && MappedByAProcess(st.st_dev, st.st_ino)) return true;

  // Made writable for the moment, as the test needs write access, and restored.
  const mode_t mode = st.st_mode & 07777;
  const bool madeWritable = (mode & S_IWUSR) == 0 && ::chmod(file.c_str(), mode | S_IWUSR) == 0;
  const bool opens = OpensForWriting(file);
  if (madeWritable) (void)::chmod(file.c_str(), mode);
  return !opens;
}

}  // namespace qvn::platform
