#pragma once
// Long operations run on the one user-interface thread and let the window
// process pending events between blocks of work. The caller sets the hook;
// an empty hook does nothing (background mode, tests).
#include <functional>

namespace qvn {

using PumpHook = std::function<void()>;

inline void Pump(const PumpHook& hook) {
  if (hook) hook();
}

}  // namespace qvn
