// The back button: the hot zone of its ball, press and click rules, the lock and auto size.
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TXUIBackButton.h"

using namespace qvn::ui;
using State = TXUIBackButton::State;
using test::SendMouse;

class TXUIBackButtonTest : public QObject {
  Q_OBJECT
 private slots:
  void hotOnlyOverTheBall_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("hot");
    QTest::newRow("centre of the ball") << QPoint(15, 17) << true;
    QTest::newRow("left edge of the ball") << QPoint(3, 17) << true;
    QTest::newRow("transparent corner") << QPoint(0, 2) << false;
    QTest::newRow("beyond 30 pixels, over the caption") << QPoint(45, 16) << false;
    QTest::newRow("just past the zone") << QPoint(30, 17) << false;
  }
  void hotOnlyOverTheBall() {
    QFETCH(QPoint, pos);
    QFETCH(bool, hot);
    TXUIBackButton button;
    button.SetCaption("Produktupdates");
    button.show();
    SendMouse(button, QEvent::MouseMove, pos, Qt::NoButton);
    QCOMPARE(button.CurrentState() == State::Hot, hot);
  }

  void pressAndClick_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("on the ball") << QPoint(12, 16) << false << true;
    QTest::newRow("on the caption") << QPoint(60, 16) << false << false;
    QTest::newRow("locked") << QPoint(12, 16) << true << false;
  }
  void pressAndClick() {
    QFETCH(QPoint, pos);
    QFETCH(bool, locked);
    QFETCH(bool, clicked);
    TXUIBackButton button;
    button.SetCaption("Optionen");
    button.show();
    button.SetLocked(locked);
    int clicks = 0;
    State stateAtClick = State::Pressed;
    button.OnClick = [&] {
      ++clicks;
      stateAtClick = button.CurrentState();
    };
    SendMouse(button, QEvent::MouseButtonPress, pos);
    QCOMPARE(button.CurrentState() == State::Pressed, clicked);
    SendMouse(button, QEvent::MouseButtonRelease, pos);
    QCOMPARE(clicks, clicked ? 1 : 0);
    if (clicked) QCOMPARE(stateAtClick, State::Normal);
    SendMouse(button, QEvent::MouseMove, QPoint(12, 16), Qt::NoButton);
    QCOMPARE(button.CurrentState() == State::Hot, !locked);
  }

  void autoSizeFollowsTheCaptionWhileVisible() {
    QWidget window;
    auto* button = new TXUIBackButton(&window);
    button->hide();
    window.show();
    const QFont font = SlotFont(button, 8, true);
    auto expected = [&](const QString& caption) {
      return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(caption))) + 1 + 40;
    };
    button->SetCaption("Benachrichtigungen");
    QCOMPARE(button->width(), 50);  // hidden: unchanged until shown
    button->ShowFaded();
    QCOMPARE(button->width(), expected("Benachrichtigungen"));
    button->SetCaption("Optionen");
    QCOMPARE(button->width(), expected("Optionen"));
    button->HideFaded();
    QVERIFY(!button->isVisible());
  }
};

QTEST_MAIN(TXUIBackButtonTest)
#include "TXUIBackButtonTest.moc"
