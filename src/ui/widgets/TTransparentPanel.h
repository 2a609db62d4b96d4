#pragma once
// A page panel without a background of its own: the window shows through,
// or, once SetBackground was called, a copy of the window background taken
// under the panel is painted first.
#include <QImage>
#include <QWidget>

namespace qvn::ui {

class TTransparentPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TTransparentPanel(QWidget* parent = nullptr);

  // Copies the picture into the panel's own background and repaints.
  void SetBackground(const QImage& background);
  const QImage& Background() const { return background_; }
  void SetTrueTransparency(bool on) { trueTransparency_ = on; }
  bool TrueTransparency() const { return trueTransparency_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage background_;
  bool trueTransparency_ = false;
};

}  // namespace qvn::ui
