#include "ui/widgets/TXEdit.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace qvn::ui {
namespace {

constexpr int kSeparatorIndex = 2;  // "hh:mm"
const QString kTimeFormat = QStringLiteral("hh:mm");
const QString kFullDateFormat = QStringLiteral("dd.MM.yyyy");

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString TimeText(int hours, int minutes) { return TwoDigits(hours) + QLatin1Char(':') + TwoDigits(minutes); }

}  // namespace

TXEdit::TXEdit(QWidget* parent) : QLineEdit(parent) {}

void TXEdit::SetKind(Kind kind) {
  kind_ = kind;
  if (kind == Kind::ekTime) {
    setMaxLength(5);
    if (!QTime::fromString(text(), kTimeFormat).isValid()) setText(QStringLiteral("12:00"));
  }
}

QString TXEdit::DateFormat() const { return kind_ == Kind::ekDate ? kFullDateFormat.left(6) : kFullDateFormat; }

long long TXEdit::Bounded(long long value) const {
  value = std::max(value, minValue_);
  if (kind_ == Kind::ekInteger && maxValue_ > 0) value = std::min(value, maxValue_);
  return value;
}

QTime TXEdit::ValueTime() const {
  const QTime parsed = QTime::fromString(text().trimmed(), kTimeFormat);
  const QTime time = parsed.isValid() ? parsed : QTime::currentTime();
  return QTime(time.hour(), time.minute(), time.second());
}

void TXEdit::SetValueTime(const QTime& time) { setText(TimeText(time.hour(), time.minute())); }

QDate TXEdit::ValueDate() const {
  QDate date = QDate::fromString(text().trimmed(), kFullDateFormat);
  if (!date.isValid() && kind_ == Kind::ekDate) {
    date = QDate::fromString(text().trimmed() + QString::number(QDate::currentDate().year()), kFullDateFormat);
  }
  return date.isValid() ? date : QDate::currentDate();
}

void TXEdit::SetValueDate(const QDate& date) { setText(date.toString(DateFormat())); }

long long TXEdit::ValueNumeric() const { return std::max(Bounded(text().trimmed().toLongLong()), 0LL); }

void TXEdit::SetValueNumeric(long long value) { setText(QString::number(std::max(Bounded(value), 0LL))); }

long long TXEdit::ValueInteger() const { return Bounded(text().trimmed().toLongLong()); }

void TXEdit::SetValueInteger(long long value) { setText(QString::number(Bounded(value))); }

double TXEdit::ValueReal() const { return text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

void TXEdit::SetValueReal(double value) { setText(QString::asprintf("%32.2f", value).trimmed()); }

void TXEdit::StepTimeField(int delta) {
  const QTime time = ValueTime();
  int hours = time.hour();
  int minutes = time.minute();
  const int caret = cursorPosition();
  if (caret < kSeparatorIndex + 1) {
    hours = (hours + delta + 24) % 24;
  } else {
    minutes = (minutes + delta + 60) % 60;
  }
  setText(TimeText(hours, minutes));
  setCursorPosition(caret);
}

void TXEdit::StepInteger(int delta) { SetValueInteger(ValueInteger() + delta); }

void TXEdit::StepQuarterUp() {
  if (kind_ != Kind::ekTime) return;
  const QTime time = ValueTime();
  int hours = time.hour();
  int minutes = (time.minute() / 15 + 1) * 15;
  if (minutes == 60) {
    minutes = 0;
    hours = (hours + 1) % 24;
  }
  setText(TimeText(hours, minutes));
}

void TXEdit::StepQuarterDown() {
  if (kind_ != Kind::ekTime) return;
  const QTime time = ValueTime();
  int hours = time.hour();
  int minutes = time.minute();
  if (minutes == 0) {
    minutes = 45;
    hours = (hours + 23) % 24;
  } else {
    minutes = (minutes - 1) / 15 * 15;
  }
  setText(TimeText(hours, minutes));
}

void TXEdit::OverwriteAtCaret(QChar digit) {
  QString value = text();
  const int caret = cursorPosition();
  if (caret >= value.size()) return;
  value[caret] = caret == kSeparatorIndex ? QLatin1Char(':') : digit;
  setText(value);
  setCursorPosition(caret);
}

void TXEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (kind_ == Kind::ekTime) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      StepTimeField(key == Qt::Key_Up ? 1 : -1);
      return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
      OverwriteAtCaret(QLatin1Char('0'));  // the text never gets shorter
      return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].isDigit()) {
      int caret = cursorPosition();
      if (caret == kSeparatorIndex) setCursorPosition(++caret);
      OverwriteAtCaret(typed[0]);
      setCursorPosition(std::min(caret + 1, static_cast<int>(text().size())));
      return;
    }
    if (!typed.isEmpty() && typed[0].isPrint()) return;  // no other characters
  } else if (kind_ == Kind::ekInteger && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    StepInteger(key == Qt::Key_Up ? 1 : -1);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TXEdit::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (kind_ == Kind::ekTime && delta != 0) {
    StepTimeField(delta > 0 ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::wheelEvent(event);
}

}  // namespace qvn::ui
