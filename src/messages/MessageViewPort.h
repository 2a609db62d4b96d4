#pragma once
// What showing a message page needs from the window: point the HTML view at
// an address (the page file or "about:blank") and the default beep. The main
// window's ClientUi offers both; tests record them.
#include <string>

namespace qvn {

class MessageViewPort {
 public:
  virtual ~MessageViewPort() = default;
  // Navigates the message view to a local file path or to "about:blank".
  virtual void ShowMessageView(const std::string& address) = 0;
  // The system's default beep.
  virtual void Beep() = 0;
};

}  // namespace qvn
