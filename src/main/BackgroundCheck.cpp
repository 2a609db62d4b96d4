#include "main/BackgroundCheck.h"

#include "main/ServiceState.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateDownload.h"
#include "main/Startup.h"
#include "main/MessageList.h"
#include "support/TextUtil.h"

namespace qvn {

bool RunServiceStateGate(ClientSession& s) {
  // In this mode the check reads only the maintenance flag and fetches nothing else.
  (void)CheckServiceState(s);
  if (!s.serviceDisabled) return true;
  s.RequestEnd();
  return false;
}

std::string BackgroundSummary(int updateCount, int newMessageCount) {
  std::string text;
  if (updateCount > 0) text = "Es stehen " + std::to_string(updateCount) + " Produktupdate(s) bereit. ";
  if (newMessageCount > 0) {
    text += "Sie haben " + std::to_string(newMessageCount) + " neue " +
            ChoosePlural(newMessageCount, "Mitteilung", "Mitteilungen") + " erhalten. ";
  }
  if (text.empty()) return text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + " " + std::string(kNotifierClickText);
}

std::string RunBackgroundCheck(ClientSession& s, const BackgroundSteps& steps) {
  int updates = 0;
  int messages = 0;
  if (s.settings.checkUpdates && steps.refreshCatalog) {
    steps.refreshCatalog(s);
    updates = s.updateCount;
    if (updates > 0 && s.settings.preDownload && steps.predownload) steps.predownload(s);
  }
  if (s.settings.checkMessages && s.settings.messageNotify && steps.refreshMessages) {
    steps.refreshMessages(s);
    messages = s.newMessageCount;
  }
  const std::string summary = BackgroundSummary(updates, messages);
  if (!summary.empty()) StartNotifier(s, summary);
  s.RequestEnd();
  return summary;
}

BackgroundSteps BackgroundSteps::Default() {
  BackgroundSteps steps;
  steps.refreshCatalog = [](ClientSession& s) { RefreshUpdateCatalog(s); };
  // In the background mode the operation downloads and verifies the listed
  // updates (all checked) and installs nothing.
  steps.predownload = [](ClientSession& s) { InstallSelectedUpdates(s); };
  steps.refreshMessages = [](ClientSession& s) { RefreshMessages(s, true); };
  return steps;
}

}  // namespace qvn
