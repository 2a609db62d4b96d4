#pragma once
// A download sink that writes into a temporary file beside the target and puts
// it in place with one rename, so the target is never seen half written.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "support/HttpSession.h"
#include "base/PosixFile.h"

namespace qvn {

class ReplacingFileSink : public DownloadSink {
 public:
  // Creates the temporary file in target's folder; Ok() tells whether it could.
  explicit ReplacingFileSink(std::filesystem::path target);
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  [[nodiscard]] bool Ok() const { return fd_.valid(); }
  [[nodiscard]] bool Add(const char* data, std::size_t len) override;
  // Flushes, closes and renames the temporary file over the target, then
  // flushes the folder.
  [[nodiscard]] bool Commit();
  std::uint64_t Written() const { return written_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  UniqueFd fd_;
  bool failed_ = false;
  bool committed_ = false;
  std::uint64_t written_ = 0;
};

// Replaces the file at target with bytes through a ReplacingFileSink; false
// when it cannot be written (the earlier file then stays).
[[nodiscard]] bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes);

// Stores a fetched file at target. The fetch's result stays its own: a file
// that could not be stored is noticed by whoever looks for it on disk.
void StoreFetchedFile(const std::filesystem::path& target, std::string_view bytes) noexcept;

}  // namespace qvn
