#include "support/TransferPace.h"

namespace qvn {

bool MinimumRate::Kept(std::uint64_t received, PaceClock::time_point now) {
  if (bytesPerSecond_ == 0 || window_.count() <= 0) return true;
  const auto elapsed = now - windowStart_;
  if (elapsed < window_) return true;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const std::uint64_t got = received >= windowBytes_ ? received - windowBytes_ : 0;
  if (static_cast<double>(got) < static_cast<double>(bytesPerSecond_) * seconds) return false;
  windowStart_ = now;
  windowBytes_ = received;
  return true;
}

}  // namespace qvn
