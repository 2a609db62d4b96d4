#include "ui/widgets/TTransparentPanel.h"

#include <QPainter>

namespace qvn::ui {

TTransparentPanel::TTransparentPanel(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TTransparentPanel::SetBackground(const QImage& background) {
  background_ = background.copy();
  update();
}

void TTransparentPanel::paintEvent(QPaintEvent*) {
  // A 1 x 1 picture stands for "no snapshot": the window shows through.
  if (background_.width() <= 1 && background_.height() <= 1) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), background_);
}

}  // namespace qvn::ui
