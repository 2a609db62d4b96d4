#include "main/Navigation.h"

#include "main/ClientSession.h"
#include "main/OptionsPage.h"
#include "main/UpdateCatalog.h"
#include "main/MessageView.h"
#include "support/ProcessUtil.h"

namespace qvn {
namespace {

constexpr int kPageCount = 5;
// Settling time before the target page's background is taken.
constexpr int kSwitchPauseMs = 150;

// Sets the flag for the life of the object.
class BusyFlag {
 public:
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
};

void LoadPageContent(ClientSession& s, int index) {
  switch (index) {
    case kPageUpdates:
      RefreshUpdateCatalog(s);
      break;
    case kPageMessages:
      RefreshMessageList(s, !s.messagesFetched);
      break;
    case kPageOptions:
      FillOptionsPage(s);
      break;
    default:
      break;
  }
  s.ui.SetWaitCursor(false);
}

void HidePage(ClientSession& s, int index) {
  s.ui.HidePage(index);
  s.pageVisible[static_cast<std::size_t>(index)] = false;
}

// The switch itself; the callers hold the switching flag.
void SwitchPage(ClientSession& s, int index) {
  if (index < 0 || index >= kPageCount) return;
  ClientUi& ui = s.ui;
  TrimWorkingSet();
  LoadPageContent(s, index);
  for (int i = 0; i < kPageCount; ++i) HidePage(s, i);
  ui.Pump();
  if (ui.WindowVisible()) WaitProcessing(kSwitchPauseMs, [&ui] { ui.Pump(); });
  if (s.currentPage >= 0) ui.PlaySound("WAVE_SELECT");
  if (!s.hasProducts) ui.ExclamationBeep();
  ui.ShowPage(index);
  s.pageVisible[static_cast<std::size_t>(index)] = true;
  ui.Pump();
  s.currentPage = index;
}

}  // namespace

void ShowPage(ClientSession& s, int index) {
  if (s.pageSwitching) return;
  const BusyFlag switching(s.pageSwitching);
  SwitchPage(s, index);
}

bool NavigationBusy(const ClientSession& s) { return s.pageSwitching || s.operationRunning; }

std::string BackCaption(int tag) {
  switch (tag) {
    case kPageUpdates:
      return "Produktupdates";
    case kPageMessages:
      return "Benachrichtigungen";
    case kPageOptions:
      return "Optionen";
    default:
      return "";
  }
}

void btUpdatesClick(ClientSession& s, int tag) {
  if (NavigationBusy(s)) return;
  const BusyFlag switching(s.pageSwitching);
  ClientUi& ui = s.ui;
  HidePage(s, kPageStart);
  ui.Pump();
  ui.ShowBackButton(BackCaption(tag));
  s.backButtonVisible = true;
  ui.SetOptionLinksVisible(false);
  SwitchPage(s, tag);
  if (tag == kPageOptions) ui.SetOptionLinksVisible(true);
}

void BackButtonClick(ClientSession& s) {
  if (NavigationBusy(s)) return;
  const BusyFlag switching(s.pageSwitching);
  s.ui.HideBackButton();
  s.backButtonVisible = false;
  for (int i = kPageUpdates; i < kPageCount; ++i) HidePage(s, i);
  SwitchPage(s, kPageStart);
}

bool FormKeyDown(ClientSession& s, NavKey key, bool alt) {
  if (key != NavKey::Escape && !(key == NavKey::Left && alt)) return false;
  if (!s.pageVisible[kPageStart]) BackButtonClick(s);
  return true;
}

void BrowserBackCommand(ClientSession& s) {
  if (s.backButtonVisible) BackButtonClick(s);
}

}  // namespace qvn
