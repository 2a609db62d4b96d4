#pragma once
// Start-up measuring: with QVN_REPORT_SHOWN set in the environment, the
// first time a window has been painted the program writes
// "shown <steady clock nanoseconds>" to standard output and ends its event
// loop. A benchmark compares that moment with the moment it started the
// process (both on CLOCK_MONOTONIC, which std::chrono::steady_clock reads).
class QWidget;

namespace qvn::ui {

[[nodiscard]] bool ShownReportRequested();

// Watches window for its first paint; the watcher belongs to the window.
void ReportWhenShown(QWidget& window);

}  // namespace qvn::ui
