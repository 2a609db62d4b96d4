#pragma once
// Where the shell's special folders are on this platform. Each location can
// be chosen through an environment variable (tests and the demo use them).
// Results carry no trailing "/"; an empty text means the place is unknown.
#include <string>
#include <string_view>

namespace qvn::platform {

enum class SpecialFolder { CommonAppData, Windows, Desktop };

// QVN_COMMON_APPDATA, else $XDG_DATA_HOME (absolute), else ~/.local/share.
std::string CommonAppDataFolder();
// QVN_DESKTOP, else $XDG_DESKTOP_DIR (absolute), else ~/Desktop.
std::string DesktopFolder();
// The stand-in for the Windows folder: the root of the system's file system.
std::string WindowsFolder();
std::string SpecialFolderPath(SpecialFolder id);

// The user's home folder ($HOME, else the password database); empty when unknown.
std::string HomeFolder();

// The user's private temporary folder below $TMPDIR (absolute), else /tmp:
// "<base>/kalvorn-<uid>", created with mode 0700. A folder of that name that
// is a symbolic link, is not a folder, belongs to another user or is open to
// others is never used: the next of "<base>/kalvorn-<uid>-1" .. "-9" that is
// (or can be made) private is taken instead, and when none is, a fresh
// "<base>/kalvorn-<uid>.XXXXXX". Empty when no private folder can be made.
std::string UserTempFolder();
// The same below an explicit base folder.
std::string PrivateTempFolderBelow(std::string_view base);

}  // namespace qvn::platform
