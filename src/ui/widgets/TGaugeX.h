#pragma once
// Progress gauge: a bar inside a rounded frame, optionally with the
// percentage. It repaints only when the whole percentage changes.
#include <QColor>
#include <QWidget>

namespace qvn::ui {

class TGaugeX : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

  explicit TGaugeX(QWidget* parent = nullptr);

  void SetKind(Kind kind);
  void SetLimits(long long minValue, long long maxValue);
  long long MinValue() const { return min_; }
  long long MaxValue() const { return max_; }
  long long Progress() const { return progress_; }
  // Stored within MinValue..MaxValue.
  void SetProgress(long long progress);
  // Whole-number percentage of the range done.
  int Percent() const;
  void SetShowText(bool show);
  QColor ForeColor() const { return fore_; }
  void SetForeColor(const QColor& color);
  void SetBackColor(const QColor& color);
  void SetBorderColor(const QColor& color);

  // Blends the bar towards black in 49 steps, repainting each; the bar keeps
  // the last colour. Runs to completion inside the call.
  void FadeOutBar();

  // How often the gauge asked to be repainted (each costs a paint).
  int RepaintRequests() const { return repaintRequests_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Invalidate();
  void PaintBar(QPainter& p, const QRect& inner) const;

  Kind kind_ = Kind::gkHorizontalBar;
  long long min_ = 0;
  long long max_ = 100;
  long long progress_ = 0;
  bool showText_ = true;
  QColor fore_{0x18, 0xBF, 0x00};
  QColor back_{Qt::white};
  QColor border_{0x26, 0x84, 0x95};
  int repaintRequests_ = 0;
};

}  // namespace qvn::ui
