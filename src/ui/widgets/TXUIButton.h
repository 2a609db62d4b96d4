#pragma once
// Glass push button: one of four glass images (five state cells each) drawn
// nine-slice to the button's size, or a flat frame that turns to glass under
// the mouse; plain, drop-down, plus/minus, arrow and spin types.
#include <QColor>
#include <QPushButton>

namespace qvn::ui {

class TXUIButton : public QPushButton {
  Q_OBJECT
 public:
  enum class Style { xbsBlue, xbsAero, xbsAqua, xbsLuna, xbsFlat };
  enum class ButtonType { xbtButton, xbtPlus, xbtMinus, xbtArrowDown, xbtSpinUp, xbtSpinDown, xbtDropDown };
  // The cells of a glass image, from the top.
  enum class State { Disabled = 0, Hot = 1, Pressed = 2, Focused = 3, Normal = 4 };

  explicit TXUIButton(QWidget* parent = nullptr);

  Style GetStyle() const { return style_; }
  void SetStyle(Style style);
  ButtonType GetButtonType() const { return type_; }
  // Plus and minus become 23 x 23, arrow-down 17 x 23, spin-up and spin-down 17 x 12.
  void SetButtonType(ButtonType type);
  void SetArrowOffset(int x, int y);
  void SetFlatFrameColor(const QColor& color);
  void SetBackgroundColor(const QColor& color, bool use);
  // Escape in the owning window clicks the cancel button.
  void SetCancel(bool cancel) { cancel_ = cancel; }
  bool IsCancel() const { return cancel_; }
  // A click ends the owning modal window with this result (0: no effect).
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }

  State CurrentState() const;
  bool IsHot() const { return hot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetHot(bool hot);
  void PaintGlass(QPainter& p, const char* image, State state) const;
  void PaintFlat(QPainter& p) const;
  void PaintContent(QPainter& p) const;
  QColor TextColor() const;

  Style style_ = Style::xbsAero;
  ButtonType type_ = ButtonType::xbtButton;
  bool hot_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
  int arrowOffsetX_ = 0;
  int arrowOffsetY_ = 0;
  QColor flatFrame_{0x2E, 0x5B, 0xA0};
  QColor background_;
  bool useBackground_ = false;
};

}  // namespace qvn::ui
