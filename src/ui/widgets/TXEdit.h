#pragma once
// Single-line edit for one typed value: date, full date, time, non-negative
// number, real number or bounded integer. The time kind is stepped with the
// arrow keys and the wheel and keeps its "hh:mm" shape under Backspace/Delete.
#include <QDate>
#include <QLineEdit>
#include <QTime>

namespace qvn::ui {

class TXEdit : public QLineEdit {
  Q_OBJECT
 public:
  enum class Kind { ekDate, ekFullDate, ekTime, ekNumeric, ekReal, ekInteger };

  explicit TXEdit(QWidget* parent = nullptr);

  Kind GetKind() const { return kind_; }
  void SetKind(Kind kind);
  void SetMinValue(long long value) { minValue_ = value; }
  void SetMaxValue(long long value) { maxValue_ = value; }

  // Typed values. ValueTime parses the text (seconds and below dropped); text
  // that is no time gives the current time.
  QTime ValueTime() const;
  void SetValueTime(const QTime& time);
  QDate ValueDate() const;
  void SetValueDate(const QDate& date);
  long long ValueNumeric() const;
  void SetValueNumeric(long long value);
  long long ValueInteger() const;
  void SetValueInteger(long long value);
  double ValueReal() const;
  void SetValueReal(double value);

  // Time kind only: to the next or previous quarter hour, wrapping at midnight.
  void StepQuarterUp();
  void StepQuarterDown();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void StepTimeField(int delta);
  void StepInteger(int delta);
  void OverwriteAtCaret(QChar digit);
  QString DateFormat() const;
  long long Bounded(long long value) const;

  Kind kind_ = Kind::ekNumeric;
  long long minValue_ = 0;
  long long maxValue_ = 0;
};

}  // namespace qvn::ui
