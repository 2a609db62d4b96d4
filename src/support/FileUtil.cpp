#include "support/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/Lines.h"
#include "base/PosixFile.h"
#include "base/TextCodec.h"
#include "support/PathUtil.h"

namespace qvn {
namespace {

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

DirHandle OpenDir(const std::string& path) {
  return DirHandle(::opendir(path.empty() ? "." : path.c_str()), ::closedir);
}

bool LStat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool IsRealDirectory(const std::string& path) {
  struct stat st{};
  return LStat(path, st) && S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool MaskMatches(const std::string& mask, const char* name) {
  if (mask == "*" || mask == "*.*") return true;
  if (::fnmatch(mask.c_str(), name, FNM_CASEFOLD) == 0) return true;
  // "name.*" also takes the name without any extension.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0) {
    const std::string stem = mask.substr(0, mask.size() - 2);
    return std::string_view(name).find('.') == std::string_view::npos &&
           ::fnmatch(stem.c_str(), name, FNM_CASEFOLD) == 0;
  }
  return false;
}

// Splits "folder/mask" at the last "/"; without one the folder is empty.
void SplitFolderAndMask(std::string_view both, std::string& folder, std::string& mask) {
  const auto slash = both.rfind('/');
  if (slash == std::string_view::npos) {
    folder.clear();
    mask = std::string(both);
  } else {
    folder = std::string(both.substr(0, slash));
    mask = std::string(both.substr(slash + 1));
  }
  if (mask.empty()) mask.push_back('*');
}

// Joins a folder (with or without trailing "/"; empty: the current folder)
// and a name.
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : IncludeSingleBackslash(folder) + name;
}

// Real sub-folders of a folder (links excluded), in enumeration order.
std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> out;
  DirHandle dir = OpenDir(folder);
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir.get())) {
    if (IsDotOrDotDot(e->d_name)) continue;
    const std::string path = Join(folder, e->d_name);
    if (IsRealDirectory(path)) out.push_back(path);
  }
  return out;
}

void AddOwnerRights(const std::string& path, mode_t rights) {
  struct stat st{};
  if (!LStat(path, st) || S_ISLNK(st.st_mode)) return;
  if ((st.st_mode & rights) != rights) ::chmod(path.c_str(), (st.st_mode | rights) & 07777);
}

// Collects the tree below folder: files (links included) and sub-folders,
// each parent before its children. Folders get owner access on the way so
// that a read-only or locked folder can still be listed and emptied.
void CollectTree(const std::string& folder, std::vector<std::string>& files,
                 std::vector<std::string>& folders) {
  AddOwnerRights(folder, S_IRWXU);
  DirHandle dir = OpenDir(folder);
  if (!dir) return;
  std::vector<std::string> subs;
  while (const dirent* e = ::readdir(dir.get())) {
    if (IsDotOrDotDot(e->d_name)) continue;
    const std::string path = Join(folder, e->d_name);
    if (IsRealDirectory(path)) {
      subs.push_back(path);
    } else {
      files.push_back(path);
    }
  }
  dir.reset();
  for (const std::string& sub : subs) {
    folders.push_back(sub);
    CollectTree(sub, files, folders);
  }
}

bool NamesTheRoot(const std::string& stripped) {
  if (stripped.empty()) return true;
  std::error_code ec;
  if (std::filesystem::path(stripped).lexically_normal() == "/") return true;
  const auto canonical = std::filesystem::canonical(stripped, ec);
  return !ec && canonical == "/";
}

std::string FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

}  // namespace

bool EnsureDirectory(std::string_view folder) {
  const std::string path = StripTrailingBackslashes(folder);
  if (path.empty()) return IsDirectory("/");
  if (IsDirectory(path)) return true;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return IsDirectory(path);
}

bool CreateProbeFile(std::string_view path, bool deleteAfterwards) {
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !EnsureDirectory(folder)) return false;
  const std::string file(path);
  // The probe replaces what stands under its name by removing it and creating
  // a new file exclusively: a link there is removed, never written through,
  // and a file left over in a folder that is no longer writable cannot pass
  // for a successful write.
  ::unlink(file.c_str());
  bool created = false;
  {
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    created = fd.valid();
  }
  struct stat st{};
  const bool exists = created && ::lstat(file.c_str(), &st) == 0;
  if (exists && deleteAfterwards) ::unlink(file.c_str());
  return exists;
}

void ClearReadOnly(std::string_view path) { AddOwnerRights(std::string(path), S_IWUSR); }

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask) {
  std::vector<std::string> out;
  const std::string dirPath = StripTrailingBackslashes(folder);
  const std::string base = folder.empty() ? std::string() : IncludeSingleBackslash(folder);
  const std::string pattern = mask.empty() ? std::string("*") : std::string(mask);
  DirHandle dir = OpenDir(folder.empty() ? std::string() : (dirPath.empty() ? "/" : dirPath));
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir.get())) {
    if (IsDotOrDotDot(e->d_name) || !MaskMatches(pattern, e->d_name)) continue;
    const std::string path = base + e->d_name;
    if (!IsRealDirectory(path)) out.push_back(path);
  }
  return out;
}

void ListFilesRecursive(std::string_view folderAndMask, std::vector<std::string>& list) {
  std::string folder, mask;
  SplitFolderAndMask(folderAndMask, folder, mask);
  const std::string dirPath = folder.empty() && !folderAndMask.empty() && folderAndMask[0] == '/'
                                  ? std::string("/")
                                  : folder;
  for (std::string& file : ListFiles(dirPath, mask)) list.push_back(std::move(file));
  for (const std::string& sub : SubFolders(dirPath)) ListFilesRecursive(sub + "/" + mask, list);
}

void ListFoldersRecursive(std::string_view folder, std::vector<std::string>& list) {
  const std::string stripped = StripTrailingBackslashes(folder);
  const std::string dirPath = stripped.empty() && !folder.empty() ? std::string("/") : stripped;
  for (const std::string& sub : SubFolders(dirPath)) {
    list.push_back(IncludeSingleBackslash(sub));
    ListFoldersRecursive(sub, list);
  }
}

bool DeleteTree(std::string_view folder, bool removeFolder) {
  if (folder.size() <= 3) return false;
  const std::string root = StripTrailingBackslashes(folder);
  if (NamesTheRoot(root)) return false;
  struct stat st{};
  if (!LStat(root, st)) return true;
  if (S_ISLNK(st.st_mode)) {
    // Never delete through a link: only the link itself goes, when asked.
    return !removeFolder || ::unlink(root.c_str()) == 0;
  }
  if (!S_ISDIR(st.st_mode)) return true;

  std::vector<std::string> files, folders;
  CollectTree(root, files, folders);
  for (const std::string& file : files) {
    ClearReadOnly(file);
    if (::unlink(file.c_str()) != 0) return false;
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    if (::rmdir(it->c_str()) != 0) return false;
  }
  if (removeFolder) {
    ClearReadOnly(root);
    if (::rmdir(root.c_str()) != 0) return false;
  }
  return true;
}

bool LoadLines(std::vector<std::string>& lines, std::string_view path) {
  lines.clear();
  const std::string file(path);
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return errno == ENOENT || errno == ENOTDIR;
  std::string bytes;
  if (!ReadAll(fd.get(), bytes)) return false;
  lines = SplitLines(Cp1252ToUtf8(bytes));
  return true;
}

bool SaveLines(const std::vector<std::string>& lines, std::string_view path) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += Utf8ToCp1252(line);
    bytes += "\r\n";
  }
  return WriteFileBytes(path, bytes);
}

std::string ReadFileBytes(std::string_view path, int64_t maxBytes) {
  std::string bytes;
  const uint64_t limit = maxBytes < 0 ? UINT64_MAX : static_cast<uint64_t>(maxBytes);
  if (ReadWholeFile(std::string(path), bytes, limit) != ReadStatus::Ok) return {};
  return bytes;
}

bool WriteFileBytes(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  if (target.empty() || target.back() == '/') return false;
  // Keep the permissions of the file being replaced; a new file is 0644.
  struct stat st{};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  return ReplaceFileAtomically(target, bytes, mode);
}

bool FileExists(std::string_view path) {
  struct stat st{};
  return !path.empty() && ::lstat(std::string(path).c_str(), &st) == 0;
}

bool RemoveFile(std::string_view path) {
  const std::string file(path);
  return !file.empty() && (std::remove(file.c_str()) == 0 || errno == ENOENT);
}

}  // namespace qvn
