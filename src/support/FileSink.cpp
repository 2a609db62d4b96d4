#include "support/FileSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/TempName.h"

namespace qvn {

ReplacingFileSink::ReplacingFileSink(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty() || !target_.has_filename()) return;
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::string name;
  // Mode 0666 less the umask, as the target itself would get.
  fd_ = CreateTemporaryFile(AT_FDCWD, (folder / ("." + target_.filename().string() + ".")).string(), 0666, name);
  temp_ = name;
}

ReplacingFileSink::~ReplacingFileSink() {
  fd_.reset();
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacingFileSink::Add(const char* data, std::size_t len) {
  if (!fd_.valid() || failed_) return false;
  if (!WriteAll(fd_.get(), std::string_view(data, len))) {
    failed_ = true;
    return false;
  }
  written_ += len;
  return true;
}

bool ReplacingFileSink::Commit() {
  if (!fd_.valid() || failed_ || committed_) return false;
  // Flushed before and after the rename: a package that counts as downloaded
  // is on disk whole.
  if (!CommitReplacement(fd_, temp_, target_)) {
    std::error_code ec;
    committed_ = !std::filesystem::exists(temp_, ec) && !ec;
    return false;
  }
  committed_ = true;
  return true;
}

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes) {
  ReplacingFileSink file(target);
  return file.Ok() && file.Add(bytes.data(), bytes.size()) && file.Commit();
}

void StoreFetchedFile(const std::filesystem::path& target, std::string_view bytes) noexcept {
  try {
    (void)ReplaceFileContent(target, bytes);
  } catch (...) {
    // Out of memory for the temporary name: nothing stored, as when the write fails.
  }
}

}  // namespace qvn
