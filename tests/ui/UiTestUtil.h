#pragma once
// Helpers of the widget tests: mouse and hover events sent straight to a
// widget, and actions run once a modal window is up.
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qvn::ui::test {

inline void SendMouse(QWidget& w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent event(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), QPointF(w.mapToGlobal(pos)),
                    type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

inline void Click(QWidget& w, QPoint pos) {
  SendMouse(w, QEvent::MouseButtonPress, pos);
  SendMouse(w, QEvent::MouseButtonRelease, pos);
}

inline void Enter(QWidget& w) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&w, &event);
}

// Runs action as soon as the window is visible (polled from the event loop
// the modal call runs).
inline void WhenShown(QWidget& window, std::function<void()> action) {
  auto* timer = new QTimer(&window);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, &window, [timer, &window, action] {
    if (!window.isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

}  // namespace qvn::ui::test
