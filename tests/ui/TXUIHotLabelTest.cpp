// Hot labels: OnCanClick, the click order with the sound, and the fades.
#include <QGraphicsEffect>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/widgets/TXUIHotLabel.h"

using namespace qvn::ui;
using State = TXUIHotLabel::State;

class TXUIHotLabelTest : public QObject {
  Q_OBJECT

  static void Wire(TXUIHotLabel& label, QStringList& events, bool canClick, bool withSound) {
    label.OnCanClick = [&events, canClick](QObject*, bool& can) {
      events << "canClick";
      QVERIFY(can);  // starts true
      can = canClick;
    };
    if (withSound) {
      label.OnClickSound = [&events, &label] {
        events << (label.CurrentState() == State::Pressed ? "sound(pressed)" : "sound");
      };
    }
    label.OnClick = [&events] { events << "click"; };
  }

 private slots:
  void clickOrder_data() {
    QTest::addColumn<bool>("canClick");
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sound before click") << true << true << QStringList{"canClick", "sound(pressed)", "click"};
    QTest::newRow("no sound handler") << true << false << QStringList{"canClick", "click"};
    QTest::newRow("vetoed") << false << true << QStringList{"canClick"};
  }
  void clickOrder() {
    QFETCH(bool, canClick);
    QFETCH(bool, withSound);
    QFETCH(QStringList, expected);
    TXUIHotLabel label;
    label.SetCaption("Einstellungen speichern");
    QStringList events;
    Wire(label, events, canClick, withSound);
    test::Click(label, QPoint(5, 5));
    QCOMPARE(events, expected);
    QVERIFY(label.CurrentState() != State::Pressed);
  }

  void releaseOutsideIsNoClick() {
    TXUIHotLabel label;
    label.SetCaption("x");
    QStringList events;
    Wire(label, events, true, true);
    test::SendMouse(label, QEvent::MouseButtonPress, QPoint(2, 2));
    test::SendMouse(label, QEvent::MouseButtonRelease, QPoint(500, 2));
    QVERIFY(events.isEmpty());
  }

  void canClickDecidesTheHotState() {
    TXUIHotLabel label;
    bool allow = false;
    label.OnCanClick = [&](QObject*, bool& can) { can = allow; };
    test::Enter(label);
    QCOMPARE(label.CurrentState(), State::Normal);
    allow = true;
    test::Enter(label);
    QCOMPARE(label.CurrentState(), State::Hot);
    label.setEnabled(false);
    QCOMPARE(label.CurrentState(), State::Disabled);
  }

  void autoSizeFitsPictureAndCaption() {
    TXUIHotLabel label;
    label.SetCaption("Online-Dokumentation");
    const int withPicture = label.width();
    label.SetShowButton(false);
    QCOMPARE(withPicture - label.width(), 22);
    QVERIFY(label.width() > QFontMetrics(label.font()).horizontalAdvance("Online") );
  }

  void fadesEndVisibleOrHidden() {
    QWidget page;
    auto* label = new TXUIHotLabel(&page);
    label->SetCaption("Online-Dokumentation");
    label->hide();
    page.show();
    label->ShowFaded();
    QVERIFY(label->isVisible());
    QVERIFY(!label->graphicsEffect());  // fully opaque at the end
    label->HideFaded();
    QVERIFY(!label->isVisible());
    QVERIFY(!label->graphicsEffect());
  }
};

QTEST_MAIN(TXUIHotLabelTest)
#include "TXUIHotLabelTest.moc"
