#include "ui/widgets/TGaugeX.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/widgets/EventPump.h"

namespace qvn::ui {
namespace {

constexpr int kInset = 3;
constexpr int kFadeGradientSteps = 237;

}  // namespace

TGaugeX::TGaugeX(QWidget* parent) : QWidget(parent) { resize(100, 20); }

void TGaugeX::Invalidate() {
  ++repaintRequests_;
  update();
}

void TGaugeX::SetKind(Kind kind) {
  kind_ = kind;
  Invalidate();
}

void TGaugeX::SetLimits(long long minValue, long long maxValue) {
  min_ = minValue;
  max_ = std::max(maxValue, minValue);
  progress_ = std::clamp(progress_, min_, max_);
  Invalidate();
}

int TGaugeX::Percent() const {
  if (max_ == min_) return 0;
  return static_cast<int>((progress_ - min_) * 100 / (max_ - min_));
}

void TGaugeX::SetProgress(long long progress) {
  const int before = Percent();
  progress_ = std::clamp(progress, min_, max_);
  if (Percent() != before) Invalidate();
}

void TGaugeX::SetShowText(bool show) {
  showText_ = show;
  Invalidate();
}

void TGaugeX::SetForeColor(const QColor& color) {
  fore_ = color;
  Invalidate();
}

void TGaugeX::SetBackColor(const QColor& color) {
  back_ = color;
  Invalidate();
}

void TGaugeX::SetBorderColor(const QColor& color) {
  border_ = color;
  Invalidate();
}

void TGaugeX::PaintBar(QPainter& p, const QRect& inner) const {
  p.fillRect(inner, back_);
  const double done = Percent() / 100.0;
  switch (kind_) {
    case Kind::gkHorizontalBar:
      p.fillRect(QRect(inner.left(), inner.top(), static_cast<int>(inner.width() * done), inner.height()), fore_);
      break;
    case Kind::gkVerticalBar: {
      const int h = static_cast<int>(inner.height() * done);
      p.fillRect(QRect(inner.left(), inner.bottom() + 1 - h, inner.width(), h), fore_);
      break;
    }
    case Kind::gkPie:
    case Kind::gkNeedle: {
      const int side = std::min(inner.width(), inner.height());
      const QRect circle(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
      p.setPen(Qt::NoPen);
      p.setBrush(fore_);
      if (kind_ == Kind::gkPie) {
        p.drawPie(circle, 90 * 16, static_cast<int>(-360 * 16 * done));
      } else {
        p.setPen(QPen(fore_, 2));
        const double angle = 3.14159265358979 * (1.0 - done);
        const QPointF c(circle.center().x(), circle.bottom());
        p.drawLine(c, c + QPointF(std::cos(angle) * side / 2.0, -std::sin(angle) * side / 2.0));
      }
      break;
    }
    case Kind::gkText: break;
  }
}

void TGaugeX::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect inner = rect().adjusted(kInset, kInset, -kInset, -kInset);
  PaintBar(p, inner);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setPen(QPen(border_, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);
  if (showText_ || kind_ == Kind::gkText) {
    p.setPen(kind_ == Kind::gkText ? fore_ : palette().color(QPalette::WindowText));
    p.drawText(inner, Qt::AlignCenter, QString::asprintf("%d%%", Percent()));
  }
}

void TGaugeX::FadeOutBar() {
  const QColor from = fore_;
  for (int step = 1; step <= 97; step += 2) {
    // Position on a gradient of kFadeGradientSteps colours from the bar colour to black.
    const double t = std::round(step * (kFadeGradientSteps - 1) / 100.0) / (kFadeGradientSteps - 1);
    fore_ = QColor::fromRgbF(static_cast<float>(from.redF() * (1 - t)), static_cast<float>(from.greenF() * (1 - t)),
                             static_cast<float>(from.blueF() * (1 - t)));
    repaint(rect().adjusted(kInset, kInset, -kInset, -kInset));
    PumpFor(5);
  }
}

}  // namespace qvn::ui
