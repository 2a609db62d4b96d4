#include "ui/widgets/EventPump.h"

#include <QEventLoop>
#include <QTimer>

namespace qvn::ui {

void PumpFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void PumpUntilNextTick() { PumpFor(15); }

}  // namespace qvn::ui
