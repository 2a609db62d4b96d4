#pragma once
// Plain POSIX file access shared by everything that keeps its data in files:
// an owning file descriptor, whole-file reads, complete writes and the
// replacement of a file in one step through a temporary file beside it.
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

// Appends what is left to read from fd to out, at most maxBytes; false on a
// read error (an interrupted read is repeated).
[[nodiscard]] bool ReadAll(int fd, std::string& out, uint64_t maxBytes = UINT64_MAX);

// Reads the first maxBytes bytes of the file (all of it by default) into out.
// Missing when the file does not exist. With regularOnly, the file is opened
// without blocking and anything but a regular file fails, so that a FIFO or
// device under the name cannot stall the reader.
[[nodiscard]] ReadStatus ReadWholeFile(const std::filesystem::path& path, std::string& out,
                                       uint64_t maxBytes = UINT64_MAX, bool regularOnly = false);

// Writes all bytes, repeating short and interrupted writes.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Flushes the folder's entries (a rename into it) to disk; best effort.
void SyncFolder(const std::filesystem::path& folder);

// Writes bytes to a new temporary file ".<name>.<random>.tmp" beside target
// (see TempName.h), gives it the permission bits mode and flushes it to disk.
// Gives its path, or an empty path when any step failed (nothing is left).
[[nodiscard]] std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& target,
                                                         std::string_view bytes, mode_t mode);

// Replaces target with bytes so that readers see either the old or the new
// file whole: a temporary file beside it, flushed, renamed over it, and the
// folder flushed. The new file has the permission bits mode.
[[nodiscard]] bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         mode_t mode);

}  // namespace qvn
