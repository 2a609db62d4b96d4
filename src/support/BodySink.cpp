#include "support/BodySink.h"

#include <algorithm>

namespace qvn {

namespace {

// The body grows in blocks of this many bytes; the length limit is tested
// after each block.
constexpr std::size_t kBlock = 1024;

}  // namespace

bool BodySink::Add(const char* data, std::size_t len) {
  while (len > 0) {
    const std::size_t n = std::min(len, kBlock);
    if (n > cap_ - std::min(cap_, body_.size())) return false;  // over the memory cap
    body_.append(data, n);
    data += n;
    len -= n;
    if (limit_ >= 0 && body_.size() > static_cast<unsigned long long>(limit_)) {
      limitReached_ = true;
      return false;
    }
  }
  Pump(pump_);
  return true;
}

}  // namespace qvn
