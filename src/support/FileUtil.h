#pragma once
// Files, folders and folder trees. Paths are UTF-8 texts with "/" separators.
// Symbolic links are never followed into: a link is listed and removed as a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

// True when the folder exists or could be made with all its missing parents.
// The empty path names no folder and gives false.
[[nodiscard]] bool EnsureDirectory(std::string_view folder);
// Makes sure the file's folder exists, creates an empty file there (replacing
// one) and tells whether it exists; when it does and deleteAfterwards is set,
// removes it again. Used to test whether a folder is writable: something
// already under that name is removed first (a link is not followed), and a
// file that could not be made anew does not count.
[[nodiscard]] bool CreateProbeFile(std::string_view path, bool deleteAfterwards);
// True when an entry of any kind exists under the path (a link is not followed).
[[nodiscard]] bool FileExists(std::string_view path);
// Removes the file, link (never its target) or empty folder; true when
// nothing is left under the name, also when there was nothing.
bool RemoveFile(std::string_view path);
// A file or folder is read-only when its owner may not write it; this gives
// the owner write permission back. Links are left alone.
void ClearReadOnly(std::string_view path);

// Entries of the folder (not folders themselves) whose name matches the mask,
// as folder + "/" + name, in the order the file system gives them. Masks:
// "*" and "*.*" match every name, "name.*" also matches "name"; "*" and "?"
// are wildcards, letters compare without regard to case. Hidden files count.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask);
// One entry of ListFilesTyped.
struct ListedFile {
  std::string path;      // folder + "/" + name, as ListFiles gives it
  bool regular = false;  // a regular file when listed (a link is not one)
};
// ListFiles with the type of each entry. The type comes with the folder
// listing; only where the file system does not give it there is the entry
// looked up (without following a link), so listing a folder of many files
// costs no call per file.
std::vector<ListedFile> ListFilesTyped(std::string_view folder, std::string_view mask);
// folderAndMask is folder + "/" + mask. Appends the matching files of the
// folder, then those of every sub-folder, depth first.
void ListFilesRecursive(std::string_view folderAndMask, std::vector<std::string>& list);
// Appends every sub-folder below the folder (with trailing slash), each
// parent before its children.
void ListFoldersRecursive(std::string_view folder, std::vector<std::string>& list);
// Deletes every file and sub-folder below the folder, and the folder itself
// when removeFolder is set. Read-only files and folders are deleted too.
// Paths of 3 characters or less and any path that names the root give false
// without deleting anything; a missing folder gives true; the first entry
// that cannot be removed ends it with false. The tree is walked through folder
// descriptors without following links, so nothing outside it is touched even
// when a sub-folder is swapped for a link meanwhile.
[[nodiscard]] bool DeleteTree(std::string_view folder, bool removeFolder);

// Reads a Windows-1252 text file as UTF-8 lines split at CR LF, CR or LF. A
// missing file gives true and no lines; a read error gives false, and so does
// anything but a regular file or a file over kMaxStateFileBytes.
[[nodiscard]] bool LoadLines(std::vector<std::string>& lines, std::string_view path);
// Writes the lines in Windows-1252, each ended by CR LF, replacing the file
// through a temporary file in the same folder.
[[nodiscard]] bool SaveLines(const std::vector<std::string>& lines, std::string_view path);
// The first min(maxBytes, size) bytes of the file (negative: all of it, when
// it is at most kMaxStateFileBytes long); empty when the file is missing,
// cannot be read or is not a regular file.
std::string ReadFileBytes(std::string_view path, int64_t maxBytes = -1);
// Creates or replaces the file with these bytes, through a temporary file.
[[nodiscard]] bool WriteFileBytes(std::string_view path, std::string_view bytes);

}  // namespace qvn
