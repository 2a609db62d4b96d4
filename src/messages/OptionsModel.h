#pragma once
// The options page as values: what its controls show and what the user set
// there. The window copies its controls into an OptionsControls when the
// options are saved and shows one when the page is filled; every rule about
// them lives in the core.
#include <string>

namespace qvn {

struct OptionsControls {
  bool checkUpdates = true;    // cbCheckUpdates
  bool checkMessages = true;   // cbCheckMessages
  bool download = true;        // cbDownload
  bool atStartup = true;       // rbStartup (else rbTime: daily at timeText)
  std::string timeText = "12:00";  // xeTime
  bool notify = true;          // cbNotify
  bool highPriorityOnly = true;  // rbHighPrio (else rbAllPrio)
  bool onScreen = true;        // rbScreen (else rbEmail)
  std::string emailText;       // cobEmail's text, as typed
  friend bool operator==(const OptionsControls&, const OptionsControls&) = default;
};

}  // namespace qvn
