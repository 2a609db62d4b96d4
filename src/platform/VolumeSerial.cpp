#include "platform/VolumeSerial.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>

namespace qvn::platform {

std::optional<uint32_t> ParseVolumeSerial(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

uint32_t SystemVolumeSerial() {
  if (const char* configured = std::getenv("QVN_VOLUME_SERIAL")) {
    if (const auto value = ParseVolumeSerial(configured)) return *value;
  }
  // The root file system's id (its device number where the file system
  // reports none), folded to 32 bits.
  uint64_t id = 0;
  struct statvfs root {};
  if (::statvfs("/", &root) == 0) id = static_cast<uint64_t>(root.f_fsid);
  struct stat rootStat {};
  if (id == 0 && ::stat("/", &rootStat) == 0) id = static_cast<uint64_t>(rootStat.st_dev);
  return static_cast<uint32_t>(id ^ (id >> 32));
}

}  // namespace qvn::platform
