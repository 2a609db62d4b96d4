#include "ui/widgets/TXUIHotLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/EventPump.h"
#include "ui/widgets/Fade.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/WidgetArt.h"

namespace qvn::ui {
namespace {

constexpr int kImageSize = 16;
constexpr int kImageGap = 6;
constexpr int kSlotText = 3;

}  // namespace

TXUIHotLabel::TXUIHotLabel(QWidget* parent) : QWidget(parent) {
  resize(16, 16);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  for (const char* name : {"xui_hotlabel_normal", "xui_hotlabel_hot", "xui_hotlabel_disabled", "xui_hotlabel_pressed",
                           "xui_hotlabel_marked", "xui_hotlabel_bluearrow_normal", "xui_hotlabel_bluearrow_hot"}) {
    (void)WidgetArt(name);
  }
}

void TXUIHotLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  Fit();
  update();
}

void TXUIHotLabel::SetColors(const QColor& normal, const QColor& hover) {
  colorNormal_ = normal;
  colorHover_ = hover;
  update();
}

void TXUIHotLabel::SetColorStyle(ColorStyle style) {
  colorStyle_ = style;
  update();
}

void TXUIHotLabel::SetButtonStyle(ButtonStyle style) {
  buttonStyle_ = style;
  update();
}

void TXUIHotLabel::SetShowButton(bool show) {
  showButton_ = show;
  Fit();
  update();
}

void TXUIHotLabel::SetMarked(bool marked) {
  marked_ = marked;
  update();
}

void TXUIHotLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Fit();
}

void TXUIHotLabel::SetHandCursor(bool hand) {
  if (hand) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void TXUIHotLabel::SetUnderline(bool normal, bool hover) {
  underlineNormal_ = normal;
  underlineHover_ = hover;
  update();
}

void TXUIHotLabel::SetOwnFont(const QFont& font) {
  ownFont_ = font;
  Fit();
  update();
}

TXUIHotLabel::State TXUIHotLabel::CurrentState() const {
  if (!isEnabled()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hot_) return State::Hot;
  if (marked_) return State::Marked;
  return State::Normal;
}

QFont TXUIHotLabel::TextFont() const { return ownFont_ ? *ownFont_ : SlotFont(this, kSlotText); }

QColor TXUIHotLabel::TextColor(bool hot) const {
  if (!isEnabled()) return QColor(0x80, 0x8C, 0x94);
  switch (colorStyle_) {
    case ColorStyle::csCustom: return hot ? colorHover_ : colorNormal_;
    case ColorStyle::csDark: return hot ? QColor(0x20, 0xCA, 0xEE) : QColor(0x1A, 0x3A, 0x5A);
    case ColorStyle::csBright: return hot ? QColor(0x65, 0xD9, 0xED) : QColor(Qt::white);
    case ColorStyle::csTitle: return hot ? QColor(0xE7, 0x4C, 0x00) : QColor(Qt::black);
  }
  return colorNormal_;
}

const char* TXUIHotLabel::ImageName() const {
  const State state = CurrentState();
  if (buttonStyle_ == ButtonStyle::bsBlueArrow) {
    return state == State::Hot || state == State::Pressed ? "xui_hotlabel_bluearrow_hot"
                                                           : "xui_hotlabel_bluearrow_normal";
  }
  switch (state) {
    case State::Hot: return "xui_hotlabel_hot";
    case State::Pressed: return "xui_hotlabel_pressed";
    case State::Disabled: return "xui_hotlabel_disabled";
    case State::Marked: return "xui_hotlabel_marked";
    case State::Normal: break;
  }
  return "xui_hotlabel_normal";
}

void TXUIHotLabel::Fit() {
  if (!autoSize_ || caption_.isEmpty()) return;
  const QFontMetrics metrics(TextFont());
  const int imageWidth = showButton_ ? kImageSize + kImageGap : 0;
  resize(imageWidth + metrics.horizontalAdvance(caption_) + 2, std::max(kImageSize, metrics.height() + 2));
}

void TXUIHotLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  int x = 0;
  if (showButton_) {
    p.drawImage(QPoint(0, (height() - kImageSize) / 2), WidgetArt(ImageName()));
    x = kImageSize + kImageGap;
  }
  if (caption_.isEmpty()) return;
  const bool hot = hot_ || pressed_;
  QFont font = TextFont();
  font.setUnderline(hot ? underlineHover_ : underlineNormal_);
  p.setFont(font);
  p.setPen(TextColor(hot));
  const int offset = ownFont_ ? 0 : Look().textOffset;
  p.drawText(QRect(x, offset, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             caption_);
}

bool TXUIHotLabel::AskCanClick() {
  bool canClick = true;
  if (OnCanClick) OnCanClick(this, canClick);
  return canClick;
}

void TXUIHotLabel::enterEvent(QEnterEvent* event) {
  if (isEnabled() && AskCanClick()) {
    hot_ = true;
    update();
  }
  if (OnMouseEnter) OnMouseEnter();
  QWidget::enterEvent(event);
}

void TXUIHotLabel::leaveEvent(QEvent* event) {
  hot_ = false;
  pressed_ = false;
  update();
  if (OnMouseLeave) OnMouseLeave();
  QWidget::leaveEvent(event);
}

void TXUIHotLabel::mousePressEvent(QMouseEvent* event) {
  mouseDown_ = event->button() == Qt::LeftButton && isEnabled();
}

void TXUIHotLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = mouseDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  mouseDown_ = false;
  if (!click || !AskCanClick() || !OnClick) return;
  pressed_ = true;
  repaint();
  if (OnClickSound) {
    PumpFor(50);
    OnClickSound();
  }
  pressed_ = false;
  update();
  OnClick();
}

void TXUIHotLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    hot_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

void TXUIHotLabel::ShowFaded() { FadeIn(*this, 1, 91, 15); }

void TXUIHotLabel::HideFaded() { FadeOut(*this, 100, 20, 20); }

}  // namespace qvn::ui
