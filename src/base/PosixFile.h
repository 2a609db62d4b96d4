#pragma once
// Plain POSIX file access shared by everything that keeps its data in files:
// an owning file descriptor, whole-file reads, complete writes, the process's
// umask and the replacement of a file in one step through a temporary file
// beside it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qvn {

// Owns a file descriptor and closes it when destroyed.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int release();
  // Closes the descriptor held (if any) and takes fd instead.
  void reset(int fd = -1);
  // Closes now and tells whether closing succeeded: the last chance for a
  // delayed write error to show.
  [[nodiscard]] bool Close();

 private:
  int fd_;
};

enum class ReadStatus { Ok, Missing, Failed };

// Largest local-state file (history, lists, registry hive, record store,
// update logs) that a reader takes in; a longer one counts as unreadable.
inline constexpr uint64_t kMaxStateFileBytes = uint64_t{64} << 20;

// Appends what is left to read from fd to out, at most maxBytes; false on a
// read error (an interrupted read is repeated).
[[nodiscard]] bool ReadAll(int fd, std::string& out, uint64_t maxBytes = UINT64_MAX);

// What a file longer than the cap gives.
enum class OverCap {
  Fail,      // Failed: nothing is cut short (state that may be written back)
  Truncate,  // Ok with the first maxBytes bytes (a look at the start of a file)
};

// The one reader of local files. The file is opened without blocking and
// refused (Failed) unless it is a regular file, so that a FIFO or device under
// the name can never stall the reader; at most maxBytes bytes are taken in.
// Missing when nothing exists under the name (or a folder on its path is none).
[[nodiscard]] ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out,
                                       uint64_t maxBytes = kMaxStateFileBytes,
                                       OverCap overCap = OverCap::Fail);

// Writes all bytes, repeating short and interrupted writes.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// The permission bits the process's umask removes from new files, read
// without changing it (/proc/self/status); 022 when it cannot be read.
[[nodiscard]] mode_t ProcessUmask();

// Flushes the folder's entries (a rename into it) to disk. A file system that
// cannot flush folders counts as success.
[[nodiscard]] bool SyncFolder(const std::filesystem::path& folder);

// The commit step shared by every replacement through a temporary file:
// flushes the finished temporary file to disk, closes it, renames it over the
// target (both names relative to folderFd) and flushes the folder, so that
// after a crash the target is either the old file or the whole new one. False
// when a step fails; the temporary file is then left to the caller.
[[nodiscard]] bool CommitReplacement(UniqueFd& file, int folderFd, const std::string& tempName,
                                     const std::string& targetName);
// The same for a temporary file and a target given as paths in one folder.
[[nodiscard]] bool CommitReplacement(UniqueFd& file, const std::filesystem::path& temp,
                                     const std::filesystem::path& target);

// Writes bytes to a new temporary file ".<name>.<random>.tmp" beside target
// (see TempName.h), gives it the permission bits mode and flushes it to disk.
// Gives its path, or an empty path when any step failed (nothing is left).
// The caller renames it and flushes the folder (SyncFolder).
[[nodiscard]] std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target,
                                                         std::string_view bytes, mode_t mode);

// Replaces target with bytes so that readers see either the old or the new
// file whole: a temporary file beside it, flushed, renamed over it, and the
// folder flushed. The new file has the permission bits mode.
[[nodiscard]] bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         mode_t mode);

}  // namespace qvn
