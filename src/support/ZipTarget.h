#pragma once
// The destination side of extraction: the folder that receives members, the
// checks on an existing target file, and the temporary file that becomes the
// target by a rename once its content has been verified.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/PosixFile.h"

namespace qvn {

enum class ZipTargetState {
  Absent,    // no file of that name
  Replaceable,
  ReadOnly,  // no owner write permission
  Busy,      // executed or mapped by a running program
  NotFile,   // a symbolic link, folder, device, pipe...
};

// The destination folder, opened once; all names are resolved relative to it,
// so a member name never reaches outside it.
class ZipDestination {
 public:
  explicit ZipDestination(const std::string& path);
  ZipDestination(const ZipDestination&) = delete;
  ZipDestination& operator=(const ZipDestination&) = delete;

  bool IsOpen() const { return fd_.valid(); }
  int Fd() const { return fd_.get(); }
  // State of the existing file `name` (a bare name); `mode` receives its
  // permission bits when it exists.
  ZipTargetState Inspect(const std::string& name, mode_t* mode = nullptr) const;

 private:
  UniqueFd fd_;
};

// Names of the temporary files begin with this; members with such a name are
// refused, so that a package cannot pose as a leftover temporary file.
inline constexpr const char* kZipTempPrefix = ".~qvnzip-";

// A uniquely named temporary file in the destination folder, created with
// O_EXCL | O_NOFOLLOW. Deleted on destruction unless committed.
class ZipTempFile {
 public:
  explicit ZipTempFile(const ZipDestination& folder);
  ~ZipTempFile();
  ZipTempFile(const ZipTempFile&) = delete;
  ZipTempFile& operator=(const ZipTempFile&) = delete;

  bool IsOpen() const { return fd_.valid(); }
  // Appends the bytes. Every few megabytes written, the disk write of what
  // came before is started (without waiting for it), so that the flush on
  // commit finds little left to do: the disk works while the rest of the
  // member is decoded.
  [[nodiscard]] bool Write(const unsigned char* data, size_t length);
  // Permission bits and modification time (seconds since 1970), applied before
  // the rename.
  void SetModeAndTime(mode_t mode, std::optional<int64_t> modTime);
  // Flushes and closes the file, renames it over `name` and flushes the
  // folder; false (and the temporary file deleted) when that fails.
  [[nodiscard]] bool CommitAs(const std::string& name);

 private:
  const ZipDestination& folder_;
  std::string name_;
  UniqueFd fd_;
  bool committed_ = false;
  uint64_t written_ = 0;      // bytes written so far
  uint64_t writeBackAt_ = 0;  // start of the bytes whose disk write has not been started
};

}  // namespace qvn
