#pragma once
// Where the shell's special folders are on this platform. Each location can
// be chosen through an environment variable (tests and the demo use them).
// Results carry no trailing "/"; an empty text means the place is unknown.
#include <filesystem>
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

// The user's home folder ($HOME when absolute, else the password database
// entry of the effective user); empty when unknown.
std::string HomeFolder();

// A folder this process may trust with its files: a real folder (not a
// link), owned by the effective user, closed to group and others and open to
// its owner. The effective user, not the real one, because files and folders
// the process makes belong to it and the kernel checks access by it: a folder
// that only the real user owned would be one the process's own files could
// not be trusted in (and the folder it just made would fail the test).
[[nodiscard]] bool IsPrivateFolder(const std::filesystem::path& folder);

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
