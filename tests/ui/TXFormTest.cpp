// The skinned window: title, caption buttons and the background snapshot.
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/widgets/TXForm.h"
#include "ui/widgets/TXUIHotLabel.h"

using namespace qvn::ui;

class TXFormTest : public QObject {
  Q_OBJECT
 private slots:
  void titleAndCaption() {
    TXForm form;
    form.SetTitle("KALVORN Update Services", "Beta");
    QCOMPARE(form.windowTitle(), QStringLiteral("KALVORN Update Services"));
    form.SetTitle("Titel", {}, "Beschriftung");
    QCOMPARE(form.windowTitle(), QStringLiteral("Beschriftung"));
    QCOMPARE(form.Title(), QStringLiteral("Titel"));
  }

  void captionButtonsSitAtTheRightEdge() {
    TXForm form;
    form.resize(429, 205);
    form.show();
    QVERIFY(form.CloseButton()->isVisible());
    QCOMPARE(form.CloseButton()->geometry(), QRect(429 - 26, 5, 21, 21));
    QVERIFY(!form.MaximizeButton()->isVisible());
    form.ApplyMainWindowStyle();
    QVERIFY(form.MinimizeButton()->isVisible());
    QVERIFY(!form.MaximizeButton()->isVisible());
    QCOMPARE(form.MinimizeButton()->x(), 429 - 49);
  }

  void closeButtonClosesTheWindow() {
    TXForm form;
    form.resize(300, 200);
    test::WhenShown(form, [&] { test::Click(*form.CloseButton(), QPoint(10, 10)); });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
  }

  void fadeInEndsFullyOpaque() {
    TXForm form;
    form.resize(200, 100);
    form.SetFadeIn(true);
    form.show();
    QTRY_COMPARE(form.windowOpacity(), 1.0);
  }

  void theTitleStripLeftOfTheCaptionButtonsDragsTheWindow_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("drags");
    QTest::newRow("title strip") << 50 << 10 << true;
    QTest::newRow("strip's last row") << 300 << 31 << true;
    QTest::newRow("below the strip") << 50 << 40 << false;
    QTest::newRow("right of the leftmost caption button") << 400 - 27 << 10 << false;
  }
  void theTitleStripLeftOfTheCaptionButtonsDragsTheWindow() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, drags);
    TXForm form;
    form.resize(400, 200);
    form.ApplyMainWindowStyle();  // minimise at width - 49, close at width - 26
    form.move(100, 100);
    form.show();
    const QPoint start = form.pos();
    const QPoint press(x, y);
    const QPoint global = form.mapToGlobal(press);
    QMouseEvent down(QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &down);
    const QPoint shift(30, 20);
    QMouseEvent move(QEvent::MouseMove, press + shift, global + shift, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, press + shift, global + shift, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&form, &up);
    QCOMPARE(form.pos(), drags ? start + shift : start);
  }

  void snapshotHoldsTheStretchedPictureBelowTheTitleStrip() {
    TXForm form;
    form.resize(200, 100);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0x10, 0x20, 0x30));
    form.SetBackgroundPicture(picture);
    const QImage shot = form.SnapshotBackground(QRect(0, 0, 200, 100));
    QCOMPARE(shot.size(), QSize(200, 100));
    QCOMPARE(QColor(shot.pixel(100, 10)), QColor(Qt::white));  // title strip
    QCOMPARE(QColor(shot.pixel(2, 60)), QColor(Qt::white));    // margin
    QCOMPARE(QColor(shot.pixel(100, 60)), QColor(0x10, 0x20, 0x30));
    QCOMPARE(QColor(shot.pixel(194, 94)), QColor(0x10, 0x20, 0x30));
    QCOMPARE(form.SnapshotBackground(QRect(90, 50, 4, 4)).size(), QSize(4, 4));
  }
};

QTEST_MAIN(TXFormTest)
#include "TXFormTest.moc"
