#pragma once
// The error raised for problems of a whole archive (not a ZIP archive, an
// incomplete archive, an unknown compression method, truncated stored data, a
// package that cannot be opened). Problems of a single member never raise: they
// only leave that member uncounted.
#include <stdexcept>
#include <string>

namespace qvn {

inline constexpr const char* kZipNotValid = "Not a valid zip file!";
inline constexpr const char* kZipIncomplete = "Incomplete Zip File";
inline constexpr const char* kZipUnknownMethod = "Unknown Compression Method";
inline constexpr const char* kZipPrematureEnd = "Premature end of file reached";
inline constexpr const char* kZipCannotOpen = "Could not open zip file";
inline constexpr const char* kZipErrorCaption = "Zip Error";
// Reported for a member whose output grows beyond its declared size.
inline constexpr const char* kZipLargerThanDeclared = "File is larger than uncompressed size!";

class EZipError : public std::runtime_error {
 public:
  explicit EZipError(const std::string& message, std::string caption = {})
      : std::runtime_error(message), caption_(std::move(caption)) {}
  // The title of the error box ("Zip Error" for an unknown compression method).
  const std::string& Caption() const { return caption_; }

 private:
  std::string caption_;
};

}  // namespace qvn
