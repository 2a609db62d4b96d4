#pragma once
// The background check ("/C"): looks for updates and new service messages as
// the user's settings say, optionally downloads the updates in advance, hands
// a one-line summary to the notifier and ends. No window, no message.
#include <functional>
#include <string>
#include <string_view>

#include "main/ClientSession.h"

namespace qvn {

inline constexpr std::string_view kNotifierClickText =
    "Klicken Sier hier, um das Update Service-Programm jetzt zu starten.";

// The operations the check runs; the defaults are the real ones.
struct BackgroundSteps {
  std::function<void(ClientSession&)> refreshCatalog;   // counts (and lists) available updates
  std::function<void(ClientSession&)> predownload;      // downloads and verifies the listed updates
  std::function<void(ClientSession&)> refreshMessages;  // counts new messages
  static BackgroundSteps Default();
};

// Early in the set-up: asks whether the service is in maintenance. False when
// it is; the end has then been requested and the set-up stops.
[[nodiscard]] bool RunServiceStateGate(ClientSession& session);

// The summary for the counts found ("" when there is nothing to tell).
std::string BackgroundSummary(int updateCount, int newMessageCount);

// The check itself; gives the text handed to the notifier ("" when it was not
// started) and requests the end of the application.
std::string RunBackgroundCheck(ClientSession& session,
                               const BackgroundSteps& steps = BackgroundSteps::Default());

}  // namespace qvn
