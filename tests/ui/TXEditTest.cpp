// The typed edit: quarter-hour steps, the time kind's keys and the integer bounds.
#include <QtTest>

#include "ui/widgets/TXEdit.h"

using namespace qvn::ui;

class TXEditTest : public QObject {
  Q_OBJECT

  static void TimeEdit(TXEdit& edit, const QString& text) {
    edit.SetKind(TXEdit::Kind::ekTime);
    edit.setText(text);
  }

 private slots:
  void quarterSteps_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up 0 -> 15") << "08:00" << true << "08:15";
    QTest::newRow("up 14 -> 15") << "08:14" << true << "08:15";
    QTest::newRow("up 15 -> 30") << "08:15" << true << "08:30";
    QTest::newRow("up 44 -> 45") << "08:44" << true << "08:45";
    QTest::newRow("up 45 -> next hour") << "08:45" << true << "09:00";
    QTest::newRow("up 23:50 -> midnight") << "23:50" << true << "00:00";
    QTest::newRow("down 0 -> previous 45") << "08:00" << false << "07:45";
    QTest::newRow("down 00:00 -> 23:45") << "00:00" << false << "23:45";
    QTest::newRow("down 1 -> 0") << "08:01" << false << "08:00";
    QTest::newRow("down 15 -> 0") << "08:15" << false << "08:00";
    QTest::newRow("down 16 -> 15") << "08:16" << false << "08:15";
    QTest::newRow("down 30 -> 15") << "08:30" << false << "08:15";
    QTest::newRow("down 46 -> 45") << "08:46" << false << "08:45";
    QTest::newRow("down 59 -> 45") << "08:59" << false << "08:45";
  }
  void quarterSteps() {
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    TXEdit edit;
    TimeEdit(edit, start);
    up ? edit.StepQuarterUp() : edit.StepQuarterDown();
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.ValueTime(), QTime::fromString(expected, "hh:mm"));
  }

  void quarterStepsIgnoredOutsideTheTimeKind() {
    TXEdit edit;
    edit.SetKind(TXEdit::Kind::ekNumeric);
    edit.setText("08:10");
    edit.StepQuarterUp();
    edit.StepQuarterDown();
    QCOMPARE(edit.text(), QStringLiteral("08:10"));
  }

  void timeKeys_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up on hours") << "12:00" << 0 << int(Qt::Key_Up) << "13:00";
    QTest::newRow("up before separator changes hours") << "12:00" << 2 << int(Qt::Key_Up) << "13:00";
    QTest::newRow("up after separator changes minutes") << "12:00" << 3 << int(Qt::Key_Up) << "12:01";
    QTest::newRow("hours wrap up") << "23:10" << 1 << int(Qt::Key_Up) << "00:10";
    QTest::newRow("hours wrap down") << "00:10" << 1 << int(Qt::Key_Down) << "23:10";
    QTest::newRow("minutes wrap up") << "07:59" << 5 << int(Qt::Key_Up) << "07:00";
    QTest::newRow("minutes wrap down") << "07:00" << 4 << int(Qt::Key_Down) << "07:59";
    QTest::newRow("backspace zeroes the character after the caret") << "12:34" << 1 << int(Qt::Key_Backspace) << "10:34";
    QTest::newRow("delete zeroes the character after the caret") << "12:34" << 4 << int(Qt::Key_Delete) << "12:30";
    QTest::newRow("delete at the separator keeps it") << "12:34" << 2 << int(Qt::Key_Delete) << "12:34";
    QTest::newRow("backspace at the end changes nothing") << "12:34" << 5 << int(Qt::Key_Backspace) << "12:34";
  }
  void timeKeys() {
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(QString, expected);
    TXEdit edit;
    TimeEdit(edit, start);
    edit.setCursorPosition(caret);
    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.text().size(), 5);
  }

  void wheelStepsLikeTheArrowKeys() {
    TXEdit edit;
    TimeEdit(edit, "12:30");
    edit.setCursorPosition(4);
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &up);
    QCOMPARE(edit.text(), QStringLiteral("12:31"));
    edit.setCursorPosition(0);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &down);
    QCOMPARE(edit.text(), QStringLiteral("11:31"));
  }

  void typedDigitsOverwriteAndSkipTheSeparator() {
    TXEdit edit;
    TimeEdit(edit, "12:00");
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "0745x");
    QCOMPARE(edit.text(), QStringLiteral("07:45"));
  }

  void valueTimeOfTextThatIsNoTimeIsNow() {
    TXEdit edit;
    TimeEdit(edit, "12:00");
    edit.setText("ab:cd");
    const QTime before = QTime::currentTime().addSecs(-1);
    const QTime value = edit.ValueTime();
    QVERIFY(value.isValid());
    QCOMPARE(value.msec(), 0);
    QVERIFY(value >= QTime(before.hour(), before.minute(), before.second()));
  }

  void integerKindStepsWithinItsBounds() {
    TXEdit edit;
    edit.SetKind(TXEdit::Kind::ekInteger);
    edit.SetMinValue(-2);
    edit.SetMaxValue(3);
    edit.SetValueInteger(2);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Up);
    QCOMPARE(edit.ValueInteger(), 3);
    for (int i = 0; i < 8; ++i) QTest::keyClick(&edit, Qt::Key_Down);
    QCOMPARE(edit.text(), QStringLiteral("-2"));
  }

  void numericKindIsNeverNegative() {
    TXEdit edit;
    edit.SetKind(TXEdit::Kind::ekNumeric);
    edit.setText("-5");
    QCOMPARE(edit.ValueNumeric(), 0LL);
    edit.SetValueReal(1234.567);
    QCOMPARE(edit.text(), QStringLiteral("1234.57"));
  }
};

QTEST_MAIN(TXEditTest)
#include "TXEditTest.moc"
