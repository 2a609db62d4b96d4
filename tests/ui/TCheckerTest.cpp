// Check boxes and radio groups: toggling, the group rules and the focus after a click.
#include <QLineEdit>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/widgets/TChecker.h"

using namespace qvn::ui;
using test::SendMouse;

namespace {

TChecker* Radio(QWidget* parent, int group, bool checked) {
  auto* radio = new TChecker(parent);
  radio->SetStyle(TChecker::Style::csRadiobutton);
  radio->SetGroup(group);
  radio->SetChecked(checked);
  return radio;
}

void Press(TChecker* c) { SendMouse(*c, QEvent::MouseButtonPress, QPoint(3, 3)); }

}  // namespace

class TCheckerTest : public QObject {
  Q_OBJECT
 private slots:
  void checkBoxTogglesAndReports() {
    QWidget parent;
    auto* box = new TChecker(&parent);
    int changes = 0;
    box->OnChange = [&](QObject* sender) {
      QCOMPARE(sender, box);
      ++changes;
    };
    Press(box);
    QVERIFY(box->Checked());
    Press(box);
    QVERIFY(!box->Checked());
    QCOMPARE(changes, 2);
    box->setEnabled(false);
    Press(box);
    QVERIFY(!box->Checked());
    QCOMPARE(changes, 2);
  }

  void checkingARadioUnchecksItsGroupUnderTheSameParentOnly() {
    QWidget page;
    QWidget otherPage;
    auto* startup = Radio(&page, 1, true);
    auto* time = Radio(&page, 1, false);
    auto* screen = Radio(&page, 3, true);
    auto* foreign = Radio(&otherPage, 1, true);
    auto* box = new TChecker(&page);
    box->SetGroup(1);
    box->SetChecked(true);
    Press(time);
    QVERIFY(time->Checked());
    QVERIFY(!startup->Checked());
    QVERIFY(screen->Checked());   // other group
    QVERIFY(foreign->Checked());  // other parent
    QVERIFY(box->Checked());      // check boxes are no group members
  }

  void theOnlyCheckedRadioStaysChecked() {
    QWidget page;
    auto* a = Radio(&page, 2, true);
    auto* b = Radio(&page, 2, false);
    int changes = 0;
    a->OnChange = [&](QObject*) { ++changes; };
    Press(a);
    QVERIFY(a->Checked());
    QVERIFY(!b->Checked());
    QCOMPARE(changes, 0);
    QVERIFY(!a->SetChecked(false));
    QVERIFY(a->Checked());
  }

  void allowUnselectedLetsTheLastRadioGo() {
    QWidget page;
    auto* a = Radio(&page, 2, true);
    a->SetAllowUnselected(true);
    Press(a);
    QVERIFY(!a->Checked());
  }

  void aClickLeavesNoControlFocused() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* box = new TChecker(&window);
    box->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    Press(box);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(window.focusWidget() && window.focusWidget()->hasFocus(), false);
  }
};

QTEST_MAIN(TCheckerTest)
#include "TCheckerTest.moc"
