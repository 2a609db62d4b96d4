#pragma once
// The round back button with the name of the open page beside it. Only the
// ball (the first 30 pixels) reacts to the mouse.
#include <QWidget>
#include <functional>

namespace qvn::ui {

class TXUIBackButton : public QWidget {
  Q_OBJECT
 public:
  enum class State { Normal, Hot, Pressed, Disabled };
  static constexpr int kHotZoneWidth = 30;
  static constexpr int kCaptionLeft = 40;

  explicit TXUIBackButton(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  // With AutoSize the width follows the caption while the button is visible
  // (and when it is shown).
  void SetCaption(const QString& caption);
  void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
  // A locked button shows no hot or pressed state and does not click.
  void SetLocked(bool locked);
  bool IsLocked() const { return locked_; }

  State CurrentState() const;

  std::function<void()> OnClick;

  // Visible and blended in at 1, 6, ... 96 percent, one step per clock tick.
  void ShowFaded();
  // Blended out at 100, 80, ... 20 percent, then hidden.
  void HideFaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool OverBall(const QPoint& pos) const;
  QFont CaptionFont() const;
  void FitWidth();

  QString caption_;
  bool autoSize_ = true;
  bool locked_ = false;
  bool hot_ = false;
  bool pressed_ = false;
};

}  // namespace qvn::ui
