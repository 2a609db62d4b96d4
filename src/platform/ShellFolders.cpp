#include "platform/ShellFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qvn::platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Without trailing "/", except for the root itself.
std::string Tidy(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat st{};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0 && (st.st_mode & S_IRWXU) == S_IRWXU;
}

std::string HomeFolder() {
  const std::string home = Env("HOME");
  if (IsAbsolute(home)) return Tidy(home);
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      IsAbsolute(found->pw_dir)) {
    return Tidy(found->pw_dir);
  }
  return {};
}

namespace {

// A user folder: the one our own variable names, else the desktop's absolute
// setting, else its usual place below the home folder (none without a home).
std::string UserFolder(const char* ownVariable, const char* xdgVariable, const char* belowHome) {
  const std::string chosen = Env(ownVariable);
  if (!chosen.empty()) return Tidy(chosen);
  const std::string xdg = Env(xdgVariable);
  if (IsAbsolute(xdg)) return Tidy(xdg);
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : Tidy(home) + belowHome;
}

}  // namespace

std::string CommonAppDataFolder() { return UserFolder("QVN_COMMON_APPDATA", "XDG_DATA_HOME", "/.local/share"); }

std::string DesktopFolder() { return UserFolder("QVN_DESKTOP", "XDG_DESKTOP_DIR", "/Desktop"); }

std::string WindowsFolder() { return "/"; }

std::string SpecialFolderPath(SpecialFolder id) {
  switch (id) {
    case SpecialFolder::CommonAppData: return CommonAppDataFolder();
    case SpecialFolder::Windows: return WindowsFolder();
    case SpecialFolder::Desktop: return DesktopFolder();
  }
  return {};
}

std::string UserTempFolder() {
  const std::string tmpdir = Env("TMPDIR");
  return PrivateTempFolderBelow(IsAbsolute(tmpdir) ? tmpdir : std::string("/tmp"));
}

std::string PrivateTempFolderBelow(std::string_view base) {
  if (base.empty()) return {};
  std::string root = Tidy(std::string(base));
  if (root == "/") root.clear();
  const uid_t uid = ::geteuid();
  const std::string name = root + "/kalvorn-" + std::to_string(uid);
  // The usual name may be taken by something we must not trust (a link,
  // another user's folder, a folder open to others): then the next of a few
  // fixed alternatives, so that every call and every process of the user
  // finds the same folder; only when all are taken a fresh random one.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string candidate = attempt == 0 ? name : name + "-" + std::to_string(attempt);
    if (::mkdir(candidate.c_str(), 0700) == 0) ::chmod(candidate.c_str(), 0700);  // despite the umask
    if (IsPrivateFolder(candidate)) return candidate;
  }
  std::string fresh = name + ".XXXXXX";
  if (::mkdtemp(fresh.data()) == nullptr) return {};
  return IsPrivateFolder(fresh) ? fresh : std::string();
}

}  // namespace qvn::platform
