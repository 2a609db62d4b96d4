// Glass buttons: sizes by type, the state shown, the click order and the modal result.
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/widgets/TXForm.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/WidgetArt.h"

using namespace qvn::ui;
using Type = TXUIButton::ButtonType;
using State = TXUIButton::State;

Q_DECLARE_METATYPE(TXUIButton::ButtonType)

class TXUIButtonTest : public QObject {
  Q_OBJECT
 private slots:
  void typeSetsItsSize_data() {
    QTest::addColumn<Type>("type");
    QTest::addColumn<QSize>("size");
    QTest::newRow("plus") << Type::xbtPlus << QSize(23, 23);
    QTest::newRow("minus") << Type::xbtMinus << QSize(23, 23);
    QTest::newRow("arrow down") << Type::xbtArrowDown << QSize(17, 23);
    QTest::newRow("spin up") << Type::xbtSpinUp << QSize(17, 12);
    QTest::newRow("spin down") << Type::xbtSpinDown << QSize(17, 12);
    QTest::newRow("button keeps its size") << Type::xbtButton << QSize(200, 40);
  }
  void typeSetsItsSize() {
    QFETCH(Type, type);
    QFETCH(QSize, size);
    TXUIButton button;
    QCOMPARE(button.size(), QSize(75, 23));
    button.resize(200, 40);
    button.SetButtonType(type);
    QCOMPARE(button.size(), size);
  }

  void everyStyleHasFiveCellsOfItsGlass() {
    for (const char* name : {"xui_glassbutton_blue", "xui_glassbutton_aero", "xui_glassbutton_aqua",
                             "xui_glassbutton_luna"}) {
      const QImage& glass = WidgetArt(name);
      QCOMPARE(glass.size(), QSize(102, 5 * 22));
      // Each cell is drawn: its centre is opaque and the cells differ.
      QSet<QRgb> centres;
      for (int cell = 0; cell < 5; ++cell) {
        const QRgb centre = glass.pixel(51, cell * 22 + 11);
        QCOMPARE(qAlpha(centre), 255);
        centres.insert(centre);
      }
      QCOMPARE(centres.size(), 5);
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, WidgetArt("xui_glassbutton_missing"));
  }

  void stateFollowsMouseEnabledAndPress() {
    TXUIButton button;
    QCOMPARE(button.CurrentState(), State::Normal);
    test::Enter(button);
    QCOMPARE(button.CurrentState(), State::Hot);
    button.setDown(true);
    QCOMPARE(button.CurrentState(), State::Pressed);
    button.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.CurrentState(), State::Normal);
    button.setEnabled(false);
    test::Enter(button);
    QCOMPARE(button.CurrentState(), State::Disabled);
  }

  void focusCellOnlyForPlainAndDropDown() {
    QWidget window;
    auto* plain = new TXUIButton(&window);
    auto* spin = new TXUIButton(&window);
    spin->SetButtonType(Type::xbtSpinUp);
    window.show();
    QApplication::setActiveWindow(&window);
    plain->setFocus();
    QTRY_COMPARE(plain->CurrentState(), State::Focused);
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    QCOMPARE(spin->CurrentState(), State::Normal);
  }

  void clickClearsTheHotStateBeforeItsHandlerRuns() {
    TXUIButton button;
    button.show();
    test::Enter(button);
    bool hotInHandler = true;
    connect(&button, &QPushButton::clicked, this, [&] { hotInHandler = button.IsHot(); });
    test::Click(button, QPoint(10, 10));
    QCOMPARE(hotInHandler, false);
  }

  void modalResultEndsTheWindowAndEscapeClicksTheCancelButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("enter: default button") << int(Qt::Key_Return) << 1;
    QTest::newRow("escape: cancel button") << int(Qt::Key_Escape) << 2;
  }
  void modalResultEndsTheWindowAndEscapeClicksTheCancelButton() {
    QFETCH(int, key);
    QFETCH(int, result);
    TXForm form;
    auto* ok = new TXUIButton(&form);
    ok->setDefault(true);
    ok->SetModalResult(1);
    auto* cancel = new TXUIButton(&form);
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    cancel->setFocusPolicy(Qt::NoFocus);
    ok->setFocusPolicy(Qt::NoFocus);
    test::WhenShown(form, [&] { QTest::keyClick(&form, Qt::Key(key)); });
    QCOMPARE(form.exec(), result);
  }
};

QTEST_MAIN(TXUIButtonTest)
#include "TXUIButtonTest.moc"
