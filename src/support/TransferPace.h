#pragma once
// Limits on how long a transfer may take in all, checked from its progress
// reports: an overall deadline for a fetch held in memory and a minimum
// average rate for a download. Both come from the TransportOptions.
#include <chrono>
#include <cstdint>

namespace qvn {

using PaceClock = std::chrono::steady_clock;

// Passed once the given time has gone by since it was made.
class TransferDeadline {
 public:
  explicit TransferDeadline(std::chrono::milliseconds limit, PaceClock::time_point start = PaceClock::now())
      : end_(start + limit) {}
  [[nodiscard]] bool Passed(PaceClock::time_point now = PaceClock::now()) const { return now > end_; }

 private:
  PaceClock::time_point end_;
};

// Tells whether a transfer keeps a minimum average rate: at the end of each
// window since the start, the bytes received in it must be at least
// bytesPerSecond times its length in seconds.
class MinimumRate {
 public:
  MinimumRate(std::uint64_t bytesPerSecond, std::chrono::milliseconds window,
              PaceClock::time_point start = PaceClock::now())
      : bytesPerSecond_(bytesPerSecond), window_(window), windowStart_(start) {}

  // received: bytes so far. False once a finished window fell short.
  [[nodiscard]] bool Kept(std::uint64_t received, PaceClock::time_point now = PaceClock::now());

 private:
  std::uint64_t bytesPerSecond_;
  std::chrono::milliseconds window_;
  PaceClock::time_point windowStart_;
  std::uint64_t windowBytes_ = 0;  // received when the window began
};

}  // namespace qvn
