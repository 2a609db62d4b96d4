#include "ui/widgets/Fade.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include "ui/widgets/EventPump.h"

namespace qvn::ui {
namespace {

void Step(QWidget& widget, QGraphicsOpacityEffect& effect, int percent) {
  effect.setOpacity(percent / 100.0);
  widget.repaint();
  PumpUntilNextTick();
}

}  // namespace

void FadeIn(QWidget& widget, int first, int last, int step) {
  auto* effect = new QGraphicsOpacityEffect(&widget);  // owned by the widget
  effect->setOpacity(0.0);
  widget.setGraphicsEffect(effect);
  widget.setVisible(true);
  for (int percent = first; percent <= last; percent += step) Step(widget, *effect, percent);
  widget.setGraphicsEffect(nullptr);  // deletes the effect: fully opaque
  widget.update();
}

void FadeOut(QWidget& widget, int first, int last, int step) {
  auto* effect = new QGraphicsOpacityEffect(&widget);
  widget.setGraphicsEffect(effect);
  for (int percent = first; percent >= last; percent -= step) Step(widget, *effect, percent);
  widget.setVisible(false);
  widget.setGraphicsEffect(nullptr);
}

}  // namespace qvn::ui
