// The gauge: limits, the repaint rule and the fade of the bar.
#include <QtTest>

#include "ui/widgets/TGaugeX.h"

using namespace qvn::ui;

class TGaugeXTest : public QObject {
  Q_OBJECT
 private slots:
  void progressIsKeptWithinTheLimits_data() {
    QTest::addColumn<qlonglong>("min");
    QTest::addColumn<qlonglong>("max");
    QTest::addColumn<qlonglong>("set");
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<int>("percent");
    QTest::newRow("below min") << 10LL << 20LL << 3LL << 10LL << 0;
    QTest::newRow("above max") << 10LL << 20LL << 99LL << 20LL << 100;
    QTest::newRow("inside") << 10LL << 20LL << 15LL << 15LL << 50;
    QTest::newRow("large file sizes") << 0LL << 5000000000LL << 2500000000LL << 2500000000LL << 50;
    QTest::newRow("empty range") << 7LL << 7LL << 9LL << 7LL << 0;
  }
  void progressIsKeptWithinTheLimits() {
    QFETCH(qlonglong, min);
    QFETCH(qlonglong, max);
    QFETCH(qlonglong, set);
    QFETCH(qlonglong, stored);
    QFETCH(int, percent);
    TGaugeX gauge;
    gauge.SetLimits(min, max);
    gauge.SetProgress(set);
    QCOMPARE(gauge.Progress(), stored);
    QCOMPARE(gauge.Percent(), percent);
  }

  void repaintsOnlyWhenTheWholePercentageChanges() {
    TGaugeX gauge;
    gauge.SetLimits(0, 1000);
    const int start = gauge.RepaintRequests();
    for (int p = 0; p <= 9; ++p) gauge.SetProgress(p);  // all 0 %
    QCOMPARE(gauge.RepaintRequests(), start);
    gauge.SetProgress(10);  // 1 %
    QCOMPARE(gauge.RepaintRequests(), start + 1);
    gauge.SetProgress(19);  // still 1 %
    QCOMPARE(gauge.RepaintRequests(), start + 1);
    gauge.SetProgress(5000);  // 100 %
    gauge.SetProgress(6000);  // stored as 1000: still 100 %
    QCOMPARE(gauge.RepaintRequests(), start + 2);
  }

  void fadeOutBarEndsNearBlackAndKeepsTheColour() {
    TGaugeX gauge;
    gauge.SetProgress(100);
    gauge.SetForeColor(QColor(0x18, 0xBF, 0x00));
    gauge.show();
    gauge.FadeOutBar();
    const QColor last = gauge.ForeColor();
    QVERIFY(last.green() > 0);           // 97 %, not all the way
    QVERIFY(last.green() < 0xBF * 5 / 100 + 2);
    QCOMPARE(last.blue(), 0);
    QCOMPARE(gauge.Progress(), 100LL);
  }
};

QTEST_MAIN(TGaugeXTest)
#include "TGaugeXTest.moc"
