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
