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
#include <optional>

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

// Gives the folder open as fd owner access, so that a read-only or locked
// folder can still be listed and emptied.
void AddOwnerAccess(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
    (void)::fchmod(fd, (st.st_mode | S_IRWXU) & 07777);
  }
}

// The names in the folder open as fd, "." and ".." left out.
std::optional<std::vector<std::string>> NamesIn(int fd) {
  const int copy = ::dup(fd);
  if (copy < 0) return std::nullopt;
  DirHandle dir(::fdopendir(copy), ::closedir);
  if (!dir) {
    ::close(copy);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir.get())) {
    if (!IsDotOrDotDot(e->d_name)) names.emplace_back(e->d_name);
  }
  return names;
}

// Deletes everything in the folder open as fd. Every step goes through the
// folder's descriptor and no link is ever followed: a sub-folder that is
// swapped for a link while the tree is walked cannot lead outside it. False
// at the first entry that cannot be removed.
bool EmptyFolderAt(int fd) {
  AddOwnerAccess(fd);
  const auto names = NamesIn(fd);
  if (!names) return false;
  for (const std::string& name : *names) {
    struct stat st{};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      const UniqueFd sub(
          ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.valid()) {
        if (!EmptyFolderAt(sub.get())) return false;
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) return false;
        continue;
      }
      // No longer a folder (swapped for a link or a file): removed as an entry.
      if (errno != ELOOP && errno != ENOTDIR) return false;
    }
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) return false;
  }
  return true;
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
  if (folder.empty()) return false;  // no folder named, not the root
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

std::vector<ListedFile> ListFilesTyped(std::string_view folder, std::string_view mask) {
  std::vector<ListedFile> out;
  const std::string dirPath = StripTrailingBackslashes(folder);
  const std::string base = folder.empty() ? std::string() : IncludeSingleBackslash(folder);
  const std::string pattern = mask.empty() ? std::string("*") : std::string(mask);
  DirHandle dir = OpenDir(folder.empty() ? std::string() : (dirPath.empty() ? "/" : dirPath));
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir.get())) {
    if (IsDotOrDotDot(e->d_name) || !MaskMatches(pattern, e->d_name)) continue;
    ListedFile file{base + e->d_name, e->d_type == DT_REG};
    if (e->d_type == DT_UNKNOWN) {
      // An entry that vanished meanwhile is listed as a file, not a regular one.
      struct stat st{};
      if (::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        file.regular = S_ISREG(st.st_mode);
      }
    } else if (e->d_type == DT_DIR) {
      continue;
    }
    out.push_back(std::move(file));
  }
  return out;
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask) {
  std::vector<std::string> out;
  for (ListedFile& file : ListFilesTyped(folder, mask)) out.push_back(std::move(file.path));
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

  {
    const UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || !EmptyFolderAt(fd.get())) return false;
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
  std::string bytes;
  switch (ReadWholeFile(file, bytes)) {
    case ReadStatus::Missing: return true;
    case ReadStatus::Failed: return false;
    case ReadStatus::Ok: break;
  }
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
  // Without a maximum the whole file counts, up to the cap of local files.
  const ReadStatus status =
      maxBytes < 0 ? ReadWholeFile(std::string(path), bytes)
                   : ReadWholeFile(std::string(path), bytes, static_cast<uint64_t>(maxBytes), OverCap::Truncate);
  if (status != ReadStatus::Ok) return {};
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
