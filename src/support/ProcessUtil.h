#pragma once
// Waiting without freezing the window, and giving memory back.
#include "support/PumpHook.h"

namespace qvn {

// Lets the window process pending events, then keeps doing so until the
// given milliseconds have passed on the monotonic clock. Negative or zero
// waits only pump once.
void WaitProcessing(int milliseconds, const PumpHook& pump);

// Hands free heap memory back to the system.
void TrimWorkingSet();

}  // namespace qvn
