#include "ui/widgets/TChecker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/widgets/SharedLook.h"

namespace qvn::ui {
namespace {

constexpr int kBoxSize = 13;

}  // namespace

TChecker::TChecker(QWidget* parent) : QWidget(parent) { resize(65, 17); }

void TChecker::SetCaption(const QString& caption) {
  caption_ = caption;
  Fit();
  update();
}

void TChecker::SetStyle(Style style) {
  style_ = style;
  update();
}

void TChecker::SetTextOffset(int offset) {
  textOffset_ = offset;
  Fit();
  update();
}

void TChecker::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Fit();
}

void TChecker::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  update();
}

void TChecker::SetDisabledColor(const QColor& color) {
  disabledColor_ = color;
  update();
}

void TChecker::Fit() {
  if (!autoSize_ || wordWrap_) return;
  const QFontMetrics metrics(font());
  resize(kBoxSize + textOffset_ + metrics.horizontalAdvance(caption_) + 2, std::max(17, metrics.height() + 2));
}

std::vector<TChecker*> TChecker::GroupMates() const {
  std::vector<TChecker*> mates;
  if (!parentWidget()) return mates;
  for (auto* other : parentWidget()->findChildren<TChecker*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other != this && other->style_ == Style::csRadiobutton && other->group_ == group_) mates.push_back(other);
  }
  return mates;
}

bool TChecker::SetChecked(bool checked) {
  if (checked == checked_) return true;
  if (style_ == Style::csRadiobutton) {
    const auto mates = GroupMates();
    if (checked) {
      for (TChecker* other : mates) {
        if (other->checked_) {
          other->checked_ = false;
          other->update();
        }
      }
    } else if (!allowUnselected_ &&
               std::none_of(mates.begin(), mates.end(), [](const TChecker* c) { return c->checked_; })) {
      return false;  // a group keeps one choice
    }
  }
  checked_ = checked;
  update();
  return true;
}

void TChecker::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  const bool changed = SetChecked(!checked_);
  QApplication::processEvents();
  if (changed && OnChange) OnChange(this);
  // No control keeps the focus after a click on a choice.
  if (QWidget* focused = window()->focusWidget()) focused->clearFocus();
}

void TChecker::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QWidget::enterEvent(event);
}

void TChecker::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

QColor TChecker::InkColor() {
  if (isEnabled()) return palette().color(QPalette::WindowText);
  QColor color = disabledColor_;
  if (OnGetDisabledColor) OnGetDisabledColor(this, color);
  return color;
}

void TChecker::PaintBox(QPainter& p, const QRect& box, const QColor& ink) const {
  const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = ink;
  fill.setAlpha(hot_ && isEnabled() ? 70 : 28);
  p.setPen(QPen(ink, 1));
  p.setBrush(fill);
  if (style_ == Style::csRadiobutton) {
    p.drawEllipse(r);
    if (checked_) {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawEllipse(r.center(), 3.0, 3.0);
    }
    return;
  }
  p.drawRoundedRect(r, 2, 2);
  if (checked_) {
    QPainterPath tick;
    tick.moveTo(r.left() + 2.8, r.center().y() + 0.2);
    tick.lineTo(r.left() + 5.3, r.bottom() - 3.0);
    tick.lineTo(r.right() - 2.5, r.top() + 3.0);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
}

void TChecker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = InkColor();
  const QRect box(0, (std::min(height(), 17) - kBoxSize) / 2, kBoxSize, kBoxSize);
  bool defaultDrawing = true;
  if (OnDrawCheckBox) {
    const DrawState state = checked_ ? (hot_ ? DrawState::csCheckedHot : DrawState::csChecked)
                                     : (hot_ ? DrawState::csUncheckedHot : DrawState::csUnchecked);
    OnDrawCheckBox(this, defaultDrawing, p, box, state);
  }
  if (defaultDrawing) PaintBox(p, box, ink);
  p.setPen(ink);
  p.setFont(font());
  const int left = kBoxSize + textOffset_;
  const int flags = Qt::AlignLeft | (wordWrap_ ? Qt::TextWordWrap | Qt::AlignTop : Qt::AlignVCenter | Qt::TextSingleLine);
  const QRect textArea = wordWrap_ ? QRect(left, 0, width() - left, height())
                                   : QRect(left, Look().textOffset - 1, width() - left, std::min(height(), 17));
  p.drawText(textArea, flags, caption_);
}

}  // namespace qvn::ui
