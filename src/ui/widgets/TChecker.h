#pragma once
// Owner-drawn check box or radio choice. Radios form groups by Group number
// under one parent: checking one unchecks the others, and the last checked
// one of a group cannot be unchecked unless AllowUnselected.
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

namespace qvn::ui {

class TChecker : public QWidget {
  Q_OBJECT
 public:
  enum class Style { csCheckbox, csRadiobutton };
  enum class DrawState { csUnchecked, csChecked, csUncheckedHot, csCheckedHot };

  explicit TChecker(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  Style GetStyle() const { return style_; }
  void SetStyle(Style style);
  int Group() const { return group_; }
  void SetGroup(int group) { group_ = group; }
  void SetAllowUnselected(bool allow) { allowUnselected_ = allow; }
  void SetTextOffset(int offset);
  void SetAutoSize(bool autoSize);
  void SetWordWrap(bool wrap);
  void SetDisabledColor(const QColor& color);

  bool Checked() const { return checked_; }
  // Applies the group rules of a radio; false when the change was refused.
  bool SetChecked(bool checked);

  std::function<void(QObject* sender)> OnChange;
  std::function<void(QObject* sender, QColor& color)> OnGetDisabledColor;
  // Called before the box is drawn; clearing defaultDrawing leaves the box to the handler.
  std::function<void(QObject* sender, bool& defaultDrawing, QPainter& painter, const QRect& box, DrawState state)>
      OnDrawCheckBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::vector<TChecker*> GroupMates() const;
  void PaintBox(QPainter& p, const QRect& box, const QColor& ink) const;
  QColor InkColor();
  void Fit();

  QString caption_;
  Style style_ = Style::csCheckbox;
  int group_ = 0;
  bool allowUnselected_ = false;
  bool checked_ = false;
  bool hot_ = false;
  int textOffset_ = 5;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  QColor disabledColor_{0x80, 0x8C, 0x94};
};

}  // namespace qvn::ui
