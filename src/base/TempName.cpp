#include "base/TempName.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace qvn {
namespace {

constexpr int kAttempts = 8;

// Eight random bytes; should the kernel's generator fail, the process id, the
// clock and an address stand in (the exclusive create still keeps it safe).
void RandomBytes(unsigned char (&bytes)[8]) {
  if (::getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes)) return;
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t fallback =
      (static_cast<uint64_t>(::getpid()) << 32) ^ now ^ reinterpret_cast<uintptr_t>(&bytes);
  std::memcpy(bytes, &fallback, sizeof bytes);
}

}  // namespace

std::string TemporaryName(std::string_view prefix) {
  static constexpr char kDigits[] = "0123456789abcdef";
  unsigned char bytes[8];
  RandomBytes(bytes);
  std::string name(prefix);
  for (const unsigned char b : bytes) {
    name += kDigits[b >> 4];
    name += kDigits[b & 15];
  }
  return name + ".tmp";
}

UniqueFd CreateTemporaryFile(int folderFd, std::string_view prefix, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryName(prefix);
    UniqueFd fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.valid()) return fd;
    if (errno != EEXIST) break;
  }
  name.clear();
  return UniqueFd();
}

}  // namespace qvn
