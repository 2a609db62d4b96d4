#pragma once
// Serial number of the system volume.
#include <cstdint>
#include <optional>
#include <string_view>

namespace qvn::platform {

// QVN_VOLUME_SERIAL (exactly 8 hexadecimal digits) when set and valid;
// otherwise derived from the id of the root file system; 0 when it cannot be read.
[[nodiscard]] uint32_t SystemVolumeSerial();

// Exactly 8 hexadecimal digits (either case) as a number.
[[nodiscard]] std::optional<uint32_t> ParseVolumeSerial(std::string_view text);

}  // namespace qvn::platform
