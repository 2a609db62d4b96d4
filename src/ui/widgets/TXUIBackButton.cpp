#include "ui/widgets/TXUIBackButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/widgets/EventPump.h"
#include "ui/widgets/Fade.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/WidgetArt.h"

namespace qvn::ui {
namespace {

constexpr int kImageTop = 2;
constexpr int kCaptionSlot = 8;

const char* ImageName(TXUIBackButton::State state) {
  switch (state) {
    case TXUIBackButton::State::Hot: return "xui_backbtn_hot";
    case TXUIBackButton::State::Pressed: return "xui_backbtn_pressed";
    case TXUIBackButton::State::Disabled: return "xui_backbtn_disabled";
    case TXUIBackButton::State::Normal: break;
  }
  return "xui_backbtn_normal";
}

}  // namespace

TXUIBackButton::TXUIBackButton(QWidget* parent) : QWidget(parent) {
  resize(50, 32);
  setMouseTracking(true);
  for (State s : {State::Normal, State::Hot, State::Pressed, State::Disabled}) (void)WidgetArt(ImageName(s));
}

QFont TXUIBackButton::CaptionFont() const { return SlotFont(this, kCaptionSlot, true); }

void TXUIBackButton::FitWidth() {
  if (!autoSize_) return;
  const qreal textWidth = QFontMetricsF(CaptionFont()).horizontalAdvance(caption_);
  resize(static_cast<int>(std::ceil(textWidth)) + 1 + kCaptionLeft, height());
}

void TXUIBackButton::SetCaption(const QString& caption) {
  caption_ = caption;
  if (isVisible()) FitWidth();
  update();
}

void TXUIBackButton::SetLocked(bool locked) {
  locked_ = locked;
  hot_ = pressed_ = false;
  update();
}

TXUIBackButton::State TXUIBackButton::CurrentState() const {
  if (!isEnabled()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hot_) return State::Hot;
  return State::Normal;
}

bool TXUIBackButton::OverBall(const QPoint& pos) const {
  if (pos.x() < 0 || pos.x() >= kHotZoneWidth) return false;
  // Only where the ball's picture covers the background.
  const QImage& image = WidgetArt("xui_backbtn_normal");
  const QPoint at = pos - QPoint(0, kImageTop);
  return image.valid(at) && qAlpha(image.pixel(at)) > 0;
}

void TXUIBackButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawImage(QPoint(0, kImageTop), WidgetArt(ImageName(CurrentState())));
  if (caption_.isEmpty()) return;
  const QFont font = CaptionFont();
  p.setFont(font);
  p.setPen(isEnabled() ? QColor(Qt::white) : QColor(0xB0, 0xB8, 0xBE));
  const QRect area(kCaptionLeft, Look().textOffset, width() - kCaptionLeft, height());
  p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             QFontMetrics(font).elidedText(caption_, Qt::ElideRight, area.width()));
}

void TXUIBackButton::mouseMoveEvent(QMouseEvent* event) {
  const bool hot = !locked_ && isEnabled() && OverBall(event->position().toPoint());
  if (hot != hot_) {
    hot_ = hot;
    update();
  }
}

void TXUIBackButton::mousePressEvent(QMouseEvent* event) {
  if (locked_ || !isEnabled() || event->button() != Qt::LeftButton) return;
  if (event->position().x() >= kHotZoneWidth) return;
  pressed_ = true;
  repaint();
}

void TXUIBackButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  hot_ = false;
  repaint();
  PumpFor(50);
  if (OnClick) OnClick();
}

void TXUIBackButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

void TXUIBackButton::showEvent(QShowEvent* event) {
  FitWidth();
  QWidget::showEvent(event);
}

void TXUIBackButton::ShowFaded() { FadeIn(*this, 1, 96, 5); }

void TXUIBackButton::HideFaded() { FadeOut(*this, 100, 20, 20); }

}  // namespace qvn::ui
