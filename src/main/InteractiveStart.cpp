#include "main/InteractiveStart.h"

#include "main/Navigation.h"
#include "main/ServiceState.h"
#include "support/RegistryUtil.h"

namespace qvn {
namespace {

constexpr Button kPageButtons[] = {Button::Updates, Button::Alerts, Button::Options};

}  // namespace

void RunInteractiveSetup(ClientSession& s) {
  for (Button b : kPageButtons) s.ui.SetButtonEnabled(b, false);
  if (!s.hasProducts) s.ui.SetWelcomeText(std::string(kNoProductsText));
  s.mailAccounts = GetRegSubKeyNames(s.registry, kMailAccountsKey);
  s.ui.SetMailAccounts(s.mailAccounts);
  s.currentPage = -1;
  ShowPage(s, kPageStart);
}

bool ShowWindowAtStart(const ClientSession& s) { return !s.hiddenStart; }

bool FormShow(ClientSession& s) {
  if (s.windowShown) return false;
  s.windowShown = true;
  return true;
}

StartupTickOutcome RunStartupTick(ClientSession& s) {
  if (s.startupTickDone) return StartupTickOutcome::AlreadyRan;
  s.startupTickDone = true;
  s.ui.SetWaitCursor(true);
  if (s.hasProducts && CheckServiceState(s) && StartServiceUpdater(s)) {
    s.ui.RequestClose();
    return StartupTickOutcome::UpdaterStarted;
  }
  const bool work = s.hasProducts && !s.serviceDisabled;
  if (work) s.ui.PlaySound("WAVE_STARTUP");
  for (Button b : kPageButtons) s.ui.SetButtonEnabled(b, work);
  s.ui.SetWaitCursor(false);
  if (s.serviceDisabled) {
    s.ui.ShowMessageBox(std::string(kMaintenanceText));
    s.ui.RequestClose();
    return StartupTickOutcome::Maintenance;
  }
  return StartupTickOutcome::Work;
}

}  // namespace qvn
