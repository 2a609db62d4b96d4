#include "ui/widgets/TXUIButton.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/SharedLook.h"
#include "ui/widgets/WidgetArt.h"

namespace qvn::ui {
namespace {

constexpr int kCellWidth = 102;
constexpr int kCellHeight = 22;

// Draws the source rectangle of the image into target: corners unscaled
// (left/right wide, top/bottom high), edges stretched along, centre stretched.
void DrawNineSlice(QPainter& p, const QRect& target, const QImage& image, const QRect& source, int left,
                   int top, int right, int bottom) {
  const int sx[4] = {source.left(), source.left() + left, source.right() + 1 - right, source.right() + 1};
  const int sy[4] = {source.top(), source.top() + top, source.bottom() + 1 - bottom, source.bottom() + 1};
  const int tx[4] = {target.left(), target.left() + left, target.right() + 1 - right, target.right() + 1};
  const int ty[4] = {target.top(), target.top() + top, target.bottom() + 1 - bottom, target.bottom() + 1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRect to(QPoint(tx[col], ty[row]), QPoint(tx[col + 1] - 1, ty[row + 1] - 1));
      const QRect from(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
      if (to.isValid() && from.isValid()) p.drawImage(to, image, from);
    }
  }
}

const char* GlassImageName(TXUIButton::Style style) {
  switch (style) {
    case TXUIButton::Style::xbsBlue: return "xui_glassbutton_blue";
    case TXUIButton::Style::xbsAero: return "xui_glassbutton_aero";
    case TXUIButton::Style::xbsLuna: return "xui_glassbutton_luna";
    case TXUIButton::Style::xbsAqua:
    case TXUIButton::Style::xbsFlat: return "xui_glassbutton_aqua";
  }
  return "xui_glassbutton_aero";
}

bool HasFocusCell(TXUIButton::ButtonType type) {
  return type == TXUIButton::ButtonType::xbtButton || type == TXUIButton::ButtonType::xbtDropDown;
}

}  // namespace

TXUIButton::TXUIButton(QWidget* parent) : QPushButton(parent) {
  resize(75, 23);
  SetStyle(style_);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
  // Every glass image is loaded here, so that a missing one fails at creation.
  for (Style s : {Style::xbsBlue, Style::xbsAero, Style::xbsAqua, Style::xbsLuna}) (void)WidgetArt(GlassImageName(s));
  (void)WidgetArt("xui_glassbutton_flat");
  (void)WidgetArt("xui_glassbutton_flat_disabled");
  connect(this, &QPushButton::clicked, this, [this] {
    if (modalResult_ == 0) return;
    if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
  });
}

void TXUIButton::SetStyle(Style style) {
  style_ = style;
  // The caption's own colour, readable on the style's glass whatever the
  // window's text colour is; a caller may set another one afterwards.
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, style == Style::xbsBlue ? QColor(Qt::white) : QColor(Qt::black));
  setPalette(pal);
  update();
}

void TXUIButton::SetButtonType(ButtonType type) {
  type_ = type;
  switch (type) {
    case ButtonType::xbtPlus:
    case ButtonType::xbtMinus: resize(23, 23); break;
    case ButtonType::xbtArrowDown: resize(17, 23); break;
    case ButtonType::xbtSpinUp:
    case ButtonType::xbtSpinDown: resize(17, 12); break;
    default: break;
  }
  update();
}

void TXUIButton::SetArrowOffset(int x, int y) {
  arrowOffsetX_ = x;
  arrowOffsetY_ = y;
  update();
}

void TXUIButton::SetFlatFrameColor(const QColor& color) {
  flatFrame_ = color;
  update();
}

void TXUIButton::SetBackgroundColor(const QColor& color, bool use) {
  background_ = color;
  useBackground_ = use;
  update();
}

TXUIButton::State TXUIButton::CurrentState() const {
  if (!isEnabled()) return State::Disabled;
  if (isDown()) return State::Pressed;
  if (hot_) return State::Hot;
  if (hasFocus() && HasFocusCell(type_)) return State::Focused;
  return State::Normal;
}

void TXUIButton::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  update();
}

void TXUIButton::enterEvent(QEnterEvent* event) {
  SetHot(true);
  QPushButton::enterEvent(event);
}

void TXUIButton::leaveEvent(QEvent* event) {
  SetHot(false);
  QPushButton::leaveEvent(event);
}

void TXUIButton::mouseMoveEvent(QMouseEvent* event) {
  SetHot(rect().contains(event->position().toPoint()));
  QPushButton::mouseMoveEvent(event);
}

void TXUIButton::mouseReleaseEvent(QMouseEvent* event) {
  // The hot look goes before the click's handler runs (it may open a window).
  if (event->button() == Qt::LeftButton && isDown()) {
    hot_ = false;
    repaint();
  }
  QPushButton::mouseReleaseEvent(event);
}

QColor TXUIButton::TextColor() const {
  // A flat button turns to aqua glass under the mouse: dark text there.
  if (isEnabled() && style_ == Style::xbsFlat && hot_) return QColor(Qt::black);
  if (isEnabled()) return palette().color(QPalette::Active, QPalette::ButtonText);
  const bool darkCell = style_ == Style::xbsAqua || style_ == Style::xbsBlue || style_ == Style::xbsFlat;
  return darkCell ? QColor(0xC4, 0xD0, 0xD6) : QColor(0x8C, 0x8C, 0x8C);
}

void TXUIButton::PaintGlass(QPainter& p, const char* image, State state) const {
  const QRect cell(0, static_cast<int>(state) * kCellHeight, kCellWidth, kCellHeight);
  DrawNineSlice(p, rect(), WidgetArt(image), cell, 3, 3, 3, 4);
}

void TXUIButton::PaintFlat(QPainter& p) const {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setPen(QPen(flatFrame_, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);
  const QImage& sheen = WidgetArt(isEnabled() ? "xui_glassbutton_flat" : "xui_glassbutton_flat_disabled");
  DrawNineSlice(p, rect(), sheen, sheen.rect(), 3, 3, 3, 4);
}

void TXUIButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (useBackground_) p.fillRect(rect(), background_);
  const State state = CurrentState();
  if (style_ == Style::xbsFlat && !hot_) {
    PaintFlat(p);
  } else {
    PaintGlass(p, GlassImageName(style_), state);
  }
  PaintContent(p);
}

void TXUIButton::PaintContent(QPainter& p) const {
  const QColor ink = TextColor();
  const QPoint shift = isDown() ? QPoint(0, 1) : QPoint(0, 0);
  const QRect area = rect().translated(shift);
  switch (type_) {
    case ButtonType::xbtPlus:
    case ButtonType::xbtMinus: {
      const QPointF c = QRectF(area).center();
      const qreal half = std::min(width(), height()) * 0.2;
      p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
      if (type_ == ButtonType::xbtPlus) p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
      return;
    }
    case ButtonType::xbtArrowDown:
    case ButtonType::xbtSpinUp:
    case ButtonType::xbtSpinDown: {
      const bool up = type_ == ButtonType::xbtSpinUp;
      const QRect glyphArea = area.translated(arrowOffsetX_, arrowOffsetY_);
      if (HasSymbolFont()) {
        QFont symbol(QStringLiteral("Marlett"));
        symbol.setPixelSize(type_ == ButtonType::xbtArrowDown ? 13 : 11);
        p.setFont(symbol);
        p.setPen(ink);
        p.drawText(glyphArea, Qt::AlignCenter, up ? QStringLiteral("5") : QStringLiteral("6"));
      } else {
        const QPointF c = QRectF(glyphArea).center();
        const qreal s = 3.0;
        QPolygonF triangle = up ? QPolygonF{{c.x() - s, c.y() + s / 2}, {c.x() + s, c.y() + s / 2}, {c.x(), c.y() - s / 2}}
                                : QPolygonF{{c.x() - s, c.y() - s / 2}, {c.x() + s, c.y() - s / 2}, {c.x(), c.y() + s / 2}};
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(triangle);
      }
      return;
    }
    default: break;
  }
  p.setFont(font());
  p.setPen(ink);
  const QRect textArea = area.adjusted(3, Look().textOffset - 1, -3, 0);
  p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

}  // namespace qvn::ui
