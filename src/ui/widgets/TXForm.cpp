#include "ui/widgets/TXForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <stdexcept>

#include "platform/ResourceLibrary.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/TXUIHotLabel.h"
#include "ui/widgets/WidgetArt.h"

namespace qvn::ui {
namespace {

constexpr int kCaptionButtonSize = 21;
constexpr int kCaptionButtonTop = 5;
constexpr int kFadeStep = 6;
const QColor kFrameActive(0xD9, 0xD9, 0xD9);
const QColor kFrameInactive(0xEB, 0xEB, 0xEB);
const QColor kTitleActive(Qt::black);
const QColor kTitleInactive(0x90, 0x90, 0x90);
const QColor kSubtitleActive(0xE7, 0x4C, 0x00);
const QColor kSubtitleInactive(0xC0, 0xC0, 0xC0);

// The window outline: a rectangle with its four corner pixels cut.
QRegion RoundedRegion(const QSize& size) {
  QRegion region(0, 0, size.width(), size.height());
  for (const QPoint& corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                               QPoint(size.width() - 1, size.height() - 1)}) {
    region -= QRegion(corner.x(), corner.y(), 1, 1);
  }
  return region;
}

}  // namespace

TXForm::TXForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground, false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  minimizeButton_ = MakeCaptionButton("btCaptionMinimize", QStringLiteral("0"), "xui_caption_minimize");
  maximizeButton_ = MakeCaptionButton("btCaptionMaximize", QStringLiteral("1"), "xui_caption_maximize");
  closeButton_ = MakeCaptionButton("btCaptionClose", QStringLiteral("r"), "xui_caption_close");
  closeButton_->OnClick = [this] { close(); };
  minimizeButton_->OnClick = [this] { showMinimized(); };
  maximizeButton_->OnClick = [this] { ToggleMaximized(); };
  // Dialogs keep only the close button; the main window style changes this.
  minimizeButton_->hide();
  maximizeButton_->hide();
}

TXUIHotLabel* TXForm::MakeCaptionButton(const char* name, const QString& glyph, const char* fallbackImage) {
  auto* button = new TXUIHotLabel(this);  // owned by the window
  button->setObjectName(QString::fromLatin1(name));
  button->SetShowButton(false);
  button->SetAutoSize(false);
  button->resize(kCaptionButtonSize, kCaptionButtonSize);
  button->SetColors(QColor(0x50, 0x50, 0x50), QColor(0xE7, 0x4C, 0x00));
  if (HasSymbolFont()) {
    QFont symbol(QStringLiteral("Marlett"));
    symbol.setPointSize(SlotPointSize(4, logicalDpiY()));
    button->SetOwnFont(symbol);
    button->SetCaption(glyph);
  } else {
    (void)WidgetArt(fallbackImage);  // drawn by the window below the label
    button->setProperty("fallbackImage", QString::fromLatin1(fallbackImage));
  }
  return button;
}

void TXForm::PlaceCaptionButtons() {
  const int w = width();
  closeButton_->move(w - 26, kCaptionButtonTop);
  maximizeButton_->move(w - 49, kCaptionButtonTop);
  minimizeButton_->move(w - 72, kCaptionButtonTop);
  if (!maximizeButton_->isVisibleTo(this)) minimizeButton_->move(w - 49, kCaptionButtonTop);
}

int TXForm::LeftmostCaptionButton() const {
  int left = width();
  for (const TXUIHotLabel* b : {closeButton_, maximizeButton_, minimizeButton_}) {
    if (b->isVisibleTo(this)) left = std::min(left, b->x());
  }
  return left;
}

void TXForm::SetTitle(const QString& title, const QString& subtitle, const QString& caption) {
  title_ = title;
  subtitle_ = subtitle;
  setWindowTitle(caption.isEmpty() ? title : caption);
  update(0, 0, width(), kTitleHeight);
}

void TXForm::LoadBackgroundFromLibrary(const std::string& name, const std::filesystem::path& libraryFile) {
  const auto png = platform::LoadResourceImage(name, libraryFile);
  QImage picture;
  if (png) picture = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
  if (picture.isNull()) throw std::runtime_error("resource not found: " + name);
  SetBackgroundPicture(picture);
}

void TXForm::SetBackgroundPicture(const QImage& picture) {
  background_ = picture;
  backgroundCache_ = QImage();
  update();
}

void TXForm::SetBackgroundVisible(bool visible) {
  backgroundVisible_ = visible;
  backgroundCache_ = QImage();
  update();
}

void TXForm::PaintBackground(QPainter& p) const {
  p.fillRect(rect(), Qt::white);
  if (backgroundVisible_ && !background_.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(kMargin, kTitleHeight, width() - 2 * kMargin, height() - kTitleHeight - kMargin), background_);
  }
}

QImage TXForm::SnapshotBackground(const QRect& rect) {
  if (backgroundCache_.size() != size()) {
    backgroundCache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&backgroundCache_);
    PaintBackground(p);
  }
  return backgroundCache_.copy(rect);
}

void TXForm::ApplyMainWindowStyle() {
  // Changing the flags recreates the window, which hides it.
  const bool wasVisible = isVisible();
  maximizeButton_->hide();
  minimizeButton_->show();
  SetShowTaskbarButton(false);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  if (wasVisible) show();
  PlaceCaptionButtons();
  setMask(RoundedRegion(size()));
}

void TXForm::SetShowTaskbarButton(bool show) { setProperty("showTaskbarButton", show); }

void TXForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintBackground(p);
  p.setRenderHint(QPainter::Antialiasing);
  const bool active = isActiveWindow();
  p.setPen(QPen(active ? kFrameActive : kFrameInactive, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFont titleFont = SlotFont(this, 5, false, true);
  const QFont subtitleFont = SlotFont(this, 4, false, true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title_);
  const int strip = kTitleHeight;
  const QRect titleArea((width() - titleWidth) / 2, 0, titleWidth + 1, strip);
  p.setFont(titleFont);
  p.setPen(active ? kTitleActive : kTitleInactive);
  p.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, title_);
  if (!subtitle_.isEmpty()) {
    p.setFont(subtitleFont);
    p.setPen(active ? kSubtitleActive : kSubtitleInactive);
    p.drawText(QRect(titleArea.right() + 6, 1, width(), strip), Qt::AlignVCenter | Qt::AlignLeft, subtitle_);
  }
  // Caption buttons without the symbol font: their glyph pictures.
  for (const TXUIHotLabel* b : {closeButton_, maximizeButton_, minimizeButton_}) {
    const QString image = b->property("fallbackImage").toString();
    if (image.isEmpty() || !b->isVisibleTo(this)) continue;
    const QImage& glyph = WidgetArt(image.toStdString());
    p.drawImage(b->geometry().center() - QPoint(glyph.width() / 2, glyph.height() / 2), glyph);
  }
}

void TXForm::resizeEvent(QResizeEvent* event) {
  backgroundCache_ = QImage();
  PlaceCaptionButtons();
  setMask(RoundedRegion(size()));
  QDialog::resizeEvent(event);
}

void TXForm::showEvent(QShowEvent* event) {
  if (OnBeforeShow) OnBeforeShow();
  QDialog::showEvent(event);
  if (fadeIn_) {
    opacity_ = 0;
    setWindowOpacity(0.0);
    QTimer::singleShot(1, this, &TXForm::Fade);
  } else {
    setWindowOpacity(transparent_ ? 235 / 255.0 : 1.0);
  }
  raise();
  activateWindow();
}

void TXForm::Fade() {
  const int top = transparent_ ? 230 : 250;
  opacity_ += kFadeStep;
  if (opacity_ >= top) {
    setWindowOpacity(transparent_ ? 235 / 255.0 : 1.0);
    return;
  }
  setWindowOpacity(opacity_ / 255.0);
  QTimer::singleShot(1, this, &TXForm::Fade);
}

void TXForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) update(0, 0, width(), kTitleHeight);
  QDialog::changeEvent(event);
}

void TXForm::ToggleMaximized() {
  if (maximized_) {
    setGeometry(restoreGeometry_);
  } else {
    restoreGeometry_ = geometry();
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    if (OnFormMaximize) OnFormMaximize();
  }
  maximized_ = !maximized_;
  if (HasSymbolFont()) maximizeButton_->SetCaption(maximized_ ? QStringLiteral("2") : QStringLiteral("1"));
  maximizeButton_->setProperty("fallbackImage", HasSymbolFont() ? QString()
                                                                : QString::fromLatin1(maximized_ ? "xui_caption_restore"
                                                                                                 : "xui_caption_maximize"));
  update();
}

void TXForm::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton && pos.y() < kTitleHeight && pos.x() < LeftmostCaptionButton()) {
    // The title strip moves the window: by the window system where it can,
    // else by following the mouse.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  QDialog::mousePressEvent(event);
}

void TXForm::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPosition().toPoint() - dragOffset_);
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void TXForm::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

void TXForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    for (TXUIButton* button : findChildren<TXUIButton*>()) {
      if (!button->isVisible() || !button->isEnabled()) continue;
      const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isDefault();
      const bool escape = key == Qt::Key_Escape && button->IsCancel();
      if (enter || escape) {
        button->click();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

}  // namespace qvn::ui
