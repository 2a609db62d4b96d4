#pragma once
// A desktop notice through the desktop's notification service (notify-send).
#include <string>

namespace qvntmd {

enum class NoticeResult {
  Clicked,    // the user clicked the notice
  Dismissed,  // shown, then closed or timed out
  NotShown,   // no display, no notification service, or it failed
};

// Shows `text` under the title and waits until the notice is clicked or closed.
NoticeResult ShowDesktopNotice(const std::string& title, const std::string& text);

// Whether this process has a graphical session (DISPLAY or WAYLAND_DISPLAY).
bool HasDisplay();

}  // namespace qvntmd
