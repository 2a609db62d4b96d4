#include "ui/ShownReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qvn::ui {
namespace {

class ShownWatcher : public QObject {
 public:
  explicit ShownWatcher(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || reported_) return QObject::eventFilter(watched, event);
    reported_ = true;
    // The window and its children are painted in one pass: the moment is
    // taken when the pass is over.
    QTimer::singleShot(0, qApp, [] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("shown %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    return QObject::eventFilter(watched, event);
  }

 private:
  bool reported_ = false;
};

}  // namespace

bool ShownReportRequested() { return std::getenv("QVN_REPORT_SHOWN") != nullptr; }

void ReportWhenShown(QWidget& window) { new ShownWatcher(window); }  // owned by window

}  // namespace qvn::ui
