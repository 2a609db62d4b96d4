#include "support/PathUtil.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "base/CaseFold.h"

namespace qvn {
namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// The single entry of dir whose name equals name apart from a-z case; the
// name itself when it exists as given, or when no or several entries match.
std::string OnDiskSpelling(const std::string& dir, const std::string& name) {
  const std::string lookIn = dir.empty() ? "." : dir;
  if (Exists(IncludeSingleBackslash(lookIn) + name)) return name;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(lookIn.c_str()), ::closedir);
  if (!d) return name;
  std::string found;
  int matches = 0;
  const std::string wanted = UpperAscii(name);
  while (const dirent* e = ::readdir(d.get())) {
    if (UpperAscii(e->d_name) == wanted) {
      found = e->d_name;
      ++matches;
    }
  }
  return matches == 1 ? found : name;
}

}  // namespace

std::string GetSpecialFolder(SpecialFolder id) {
  return IncludeSingleBackslash(platform::SpecialFolderPath(id));
}

std::string GetTempFolder() {
  const std::string temp = platform::UserTempFolder();
  return temp.empty() ? std::string() : LongFolderPath(temp);
}

std::string GetProgramPath(bool /*longForm*/) {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string GetProgramFolder(bool longForm) {
  const std::string path = GetProgramPath(longForm);
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string LongFolderPath(std::string_view folder) {
  if (folder.empty()) return {};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto slash = folder.find('/', start);
    parts.emplace_back(folder.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // The first part is kept: "" (the root) for an absolute path, else the
  // relative start.
  std::string acc = folder.front() == '/' ? std::string("/") : parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const std::string name = OnDiskSpelling(acc, parts[i]);
    acc = IncludeSingleBackslash(acc) + name;
  }
  return IncludeSingleBackslash(acc);
}

std::string IncludeSingleBackslash(std::string_view path) {
  if (path.empty()) return {};
  return StripTrailingBackslashes(path) + "/";
}

std::string StripTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string FileExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return LowerAscii(name.substr(dot + 1));
}

}  // namespace qvn
