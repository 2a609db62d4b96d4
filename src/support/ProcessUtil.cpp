#include "support/ProcessUtil.h"

#include <malloc.h>

#include <chrono>
#include <thread>

namespace qvn {

void WaitProcessing(int milliseconds, const PumpHook& pump) {
  using Clock = std::chrono::steady_clock;
  Pump(pump);
  if (milliseconds <= 0) return;
  // One monotonic deadline for every length: counting wall-clock seconds
  // modulo 60 would never end for waits of a minute or more.
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10)));
    Pump(pump);
  }
}

void TrimWorkingSet() { ::malloc_trim(0); }

}  // namespace qvn
