#include "platform/VolumeSerial.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>

#include "base/Hex.h"

namespace qvn::platform {

std::optional<uint32_t> ParseVolumeSerial(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  const auto value = ParseHexDigits(text, 8);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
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
