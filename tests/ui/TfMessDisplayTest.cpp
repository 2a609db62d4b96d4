// The message box: its keys and button close it, it sounds, and a long text is cut.
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/TfMessDisplay.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TXUIButton.h"

using namespace qvn::ui;

class TfMessDisplayTest : public QObject {
  Q_OBJECT
 private slots:
  void closesAndReturns_data() {
    QTest::addColumn<int>("key");  // 0: a click on "OK"
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
    QTest::newRow("click on OK") << 0;
  }
  void closesAndReturns() {
    QFETCH(int, key);
    QStringList sounds;
    TfMessDisplay box([&](std::string_view name) { sounds << QString::fromUtf8(name.data(), int(name.size())); });
    QCOMPARE(box.objectName(), QStringLiteral("fMessDisplay"));
    QCOMPARE(box.findChild<TXUIButton*>("btOK"), box.btOK());
    QCOMPARE(box.findChild<TLabelX*>("lbMess"), box.lbMess());
    bool shownWhileWaiting = false;
    test::WhenShown(box, [&] {
      shownWhileWaiting = box.isVisible() && box.lbMess()->text() == QStringLiteral("Erste Zeile\nZweite Zeile");
      if (key == 0) {
        test::Click(*box.btOK(), QPoint(10, 10));
      } else {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key(key));
      }
    });
    box.ShowMessageBox("Erste Zeile\nZweite Zeile");
    QVERIFY(shownWhileWaiting);
    QVERIFY(!box.isVisible());
    QCOMPARE(sounds, QStringList{"WAVE_NOTIFY"});
  }

  void longLinesWrapAndTheLastFittingLineIsCutAtItsEnd() {
    TfMessDisplay box([](std::string_view) {});
    const QString word = QStringLiteral("Updateinstallation ");
    const QString text = word.repeated(60);  // one paragraph of many wrapped lines
    test::WhenShown(box, [&] { box.accept(); });
    box.ShowMessageBox(text);
    const QString shown = box.lbMess()->text();
    QVERIFY(shown.size() < text.size());
    QVERIFY(text.startsWith(shown));
    QVERIFY(box.lbMess()->heightForWidth(385) <= 97);
  }

  void aLongTextIsCutAtTheLabel() {
    TfMessDisplay box([](std::string_view) {});
    QString text;
    for (int i = 0; i < 20; ++i) text += QStringLiteral("Zeile %1 eines sehr langen Textes\n").arg(i);
    test::WhenShown(box, [&] { box.accept(); });
    box.ShowMessageBox(text);
    QCOMPARE(box.lbMess()->geometry(), QRect(24, 48, 385, 97));
    QVERIFY(box.lbMess()->wordWrap());
    // The lines that fit whole, from the top; nothing below the label.
    const QString shown = box.lbMess()->text();
    QVERIFY(shown.startsWith("Zeile 0 eines sehr langen Textes\nZeile 1"));
    QVERIFY(!shown.contains("Zeile 19"));
    QVERIFY(box.lbMess()->heightForWidth(385) <= 97);
    QVERIFY(box.lbMess()->heightForWidth(385) > 97 - QFontMetrics(box.lbMess()->font()).lineSpacing());
    QCOMPARE(box.btOK()->geometry(), QRect(336, 150, 75, 25));
    QVERIFY(box.btOK()->geometry().bottom() < box.height());
  }
};

QTEST_MAIN(TfMessDisplayTest)
#include "TfMessDisplayTest.moc"
