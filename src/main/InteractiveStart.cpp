#include "main/InteractiveStart.h"

#include "main/ServiceState.h"

namespace qvn {

StartupTickOutcome RunStartupTick(ClientSession& s) {
  s.ui.SetWaitCursor(true);
  if (s.hasProducts && CheckServiceState(s) && StartServiceUpdater(s)) {
    s.ui.RequestClose();
    return StartupTickOutcome::UpdaterStarted;
  }
  const bool work = s.hasProducts && !s.serviceDisabled;
  if (work) s.ui.PlaySound("WAVE_STARTUP");
  for (Button b : {Button::Updates, Button::Alerts, Button::Options}) s.ui.SetButtonEnabled(b, work);
  s.ui.SetWaitCursor(false);
  if (s.serviceDisabled) {
    s.ui.ShowMessageBox(std::string(kMaintenanceText));
    s.ui.RequestClose();
    return StartupTickOutcome::Maintenance;
  }
  return StartupTickOutcome::Work;
}

}  // namespace qvn
