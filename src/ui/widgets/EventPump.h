#pragma once
// Waiting inside a call while the window keeps processing its events: the
// fades, the click delays and the gauge's fade-out run to completion this way.

namespace qvn::ui {

// Processes events for about ms milliseconds, then returns.
void PumpFor(int ms);

// Waits for the next tick of the system clock (about 15 ms), processing events.
void PumpUntilNextTick();

}  // namespace qvn::ui
