#pragma once
// The Run value of the current user and its XDG autostart mirror, so that a
// program registered to run at logon really runs on Linux desktops.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace qvn {

inline constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
[[nodiscard]] std::filesystem::path DefaultAutostartFolder();

// File name of the autostart entry for a Run value name: lower-case letters,
// digits and '-' + ".desktop" ("KALVORN Update Services" ->
// "kalvorn-update-services.desktop").
[[nodiscard]] std::string AutostartFileName(std::string_view valueName);

// Text of the autostart entry that starts `programPath` without arguments.
[[nodiscard]] std::string AutostartEntryText(std::string_view valueName,
                                             const std::filesystem::path& programPath);

// enabled: writes the Run value `valueName` = programPath and the autostart
// entry; disabled: deletes both. False when one of them could not be brought
// to that state.
[[nodiscard]] bool SetRunEntry(platform::Registry& registry, const std::filesystem::path& autostartFolder,
                               std::string_view valueName, const std::filesystem::path& programPath,
                               bool enabled);

}  // namespace qvn
