// The main window on a whole session against a loopback update server,
// driven through its named controls, keys and mouse buttons: the start and
// its start-up tick, the navigation rules, one installation from the list to
// the history, reading and deleting a message, saving the options.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowRig.h"
#include "main/OptionsPage.h"
#include "main/ServiceState.h"
#include "ui/widgets/TChecker.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXUIBackButton.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/TXUIHotLabel.h"

using namespace qvn;
using namespace qvn::ui;
using qvn::ui::test::MainWindowRig;

namespace {

// A double click as the mouse makes it: press and release, then the second press.
void DoubleClickRow(QTreeWidget& list, int row) {
  const QPoint at = list.visualItemRect(list.topLevelItem(row)).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

constexpr const char* kApp1 = "{1A2B3C4D-0000-4000-8000-000000000001}";
constexpr const char* kApp2 = "{1A2B3C4D-0000-4000-8000-000000000002}";

void ClickButton(MainWindowRig& rig, const char* name) {
  auto* button = rig.Find<TXUIButton>(name);
  QVERIFY2(button, name);
  QVERIFY2(button->isEnabled(), name);
  QTest::mouseClick(button, Qt::LeftButton);
}

void SendBackMouseButton(QWidget& target) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target.mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                    Qt::BackButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), target.mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &release);
}

}  // namespace

class TfMainTest : public QObject {
  Q_OBJECT
 private slots:
  void StartupTick_data();
  void StartupTick();
  void NoProductsShowsTheTextAndContactsNoServer();
  void EscapeOnTheStartPageIsConsumedAndKeepsTheWindow();
  void BackKeysAndMouseReturnToTheStartPage_data();
  void BackKeysAndMouseReturnToTheStartPage();
  void MouseBackButtonActsOnlyWhileTheBackButtonShows();
  void HotLinksShowOnlyOnTheOptionsPage();
  void InstallOneOfTwoUpdatesThroughTheWindow();
  void InstallClickDuringAPageSwitchStartsNothing();
  void SelectAMessageAndDeleteItWithTheKey();
  void SaveOptionsWithAnEmailAddress();
};

void TfMainTest::StartupTick_data() {
  QTest::addColumn<QString>("clientIni");
  QTest::addColumn<bool>("writable");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<bool>("buttonsEnabled");
  QTest::addColumn<bool>("updaterStarted");
  const QString open = QStringLiteral("[Info]\r\nServiceDisabled=0\r\n");
  const QString outdated = open + QStringLiteral("[Modules]\r\nqvnus=2.0.0.0\r\n");
  const QString maintenance = QString::fromUtf8(kMaintenanceText.data());
  const QString newVersion = QString::fromUtf8(kNewVersionText.data());
  const QString adminRights = QString::fromUtf8(kAdminRightsText.data());
  QTest::newRow("open service") << open << true << false << QStringList() << true << false;
  QTest::newRow("maintenance") << QStringLiteral("[Info]\r\nServiceDisabled=1\r\n") << true << true
                               << QStringList{maintenance} << false << false;
  QTest::newRow("outdated module") << outdated << true << true << QStringList{newVersion} << true << true;
  QTest::newRow("outdated module, program folder not writable")
      << outdated << false << false << QStringList{newVersion, adminRights} << true << false;
}

// The one start-up tick after the first show: start sound and page buttons,
// or the maintenance message and close, or the service updater and close.
void TfMainTest::StartupTick() {
  QFETCH(QString, clientIni);
  QFETCH(bool, writable);
  QFETCH(bool, closes);
  QFETCH(QStringList, messages);
  QFETCH(bool, buttonsEnabled);
  QFETCH(bool, updaterStarted);
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.fileVersion = "1.0.0.0";
  rig.server.Put("client.ini", clientIni.toStdString());
  rig.server.Put("qvnus.zip", "PK-package");
  QVERIFY(RunMainWindowSetup(*rig.session, RunMode::Interactive) == SetupOutcome::HandOver);
  rig.session->appFolderWritable = writable;
  RunInteractiveSetup(*rig.session);
  rig.window->show();
  QTRY_VERIFY_WITH_TIMEOUT(rig.session->startupTickDone, 10000);

  QCOMPARE(rig.window->isVisible(), !closes);
  QStringList shown;
  for (const std::string& text : rig.messageBoxes) shown << QString::fromStdString(text).simplified();
  for (QString& text : messages) text = text.simplified();
  QCOMPARE(shown, messages);
  const bool startSound = std::find(rig.sounds.begin(), rig.sounds.end(), "WAVE_STARTUP") != rig.sounds.end();
  QCOMPARE(startSound, buttonsEnabled && !updaterStarted);
  // The first page was shown silently.
  QVERIFY(std::find(rig.sounds.begin(), rig.sounds.end(), "WAVE_SELECT") == rig.sounds.end());
  if (!updaterStarted) {
    for (const char* name : {"btUpdates", "btAlerts", "btOptions"}) {
      QCOMPARE(rig.Find<TXUIButton>(name)->isEnabled(), buttonsEnabled);
    }
  }
  const bool started = std::any_of(rig.started.begin(), rig.started.end(), [&rig](const auto& call) {
    return call.first == rig.session->places.programFolder + "qvnupd" && call.second == rig.session->clientUpdateDir;
  });
  QCOMPARE(started, updaterStarted);
  // The tick runs once.
  rig.window->hide();
  rig.window->show();
  QVERIFY(!rig.window->StartupTimer().isActive());
}

void TfMainTest::NoProductsShowsTheTextAndContactsNoServer() {
  MainWindowRig rig;
  rig.Start();
  QCOMPARE(rig.Find<TLabelX>("lbWelcome")->text().toStdString(), std::string(kNoProductsText));
  for (const char* name : {"btUpdates", "btAlerts", "btOptions"}) QVERIFY(!rig.Find<TXUIButton>(name)->isEnabled());
  QVERIFY(rig.server.Requests().empty());
  QVERIFY(rig.sounds.empty());
  // The first page switch already beeps: nothing is installed.
  QCOMPARE(rig.exclamationBeeps, 1);
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
}

void TfMainTest::EscapeOnTheStartPageIsConsumedAndKeepsTheWindow() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.Start();
  const std::size_t soundsBefore = rig.sounds.size();
  QTest::keyClick(rig.window.get(), Qt::Key_Escape);
  QTest::keyClick(rig.window.get(), Qt::Key_Left, Qt::AltModifier);
  // A dialog would close on Escape; the main window stays, on its start page.
  QVERIFY(rig.window->isVisible());
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
  QCOMPARE(rig.sounds.size(), soundsBefore);
}

void TfMainTest::BackKeysAndMouseReturnToTheStartPage_data() {
  QTest::addColumn<int>("how");
  QTest::newRow("Escape in the list") << 0;
  QTest::newRow("Alt+Left in the list") << 1;
  QTest::newRow("mouse back button over the list") << 2;
  QTest::newRow("keyboard Back key") << 3;
  QTest::newRow("back button click") << 4;
}

void TfMainTest::BackKeysAndMouseReturnToTheStartPage() {
  QFETCH(int, how);
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.Start();
  ClickButton(rig, "btAlerts");
  QCOMPARE(rig.VisiblePage(), int(kPageMessages));
  auto* back = rig.Find<TXUIBackButton>("BackButton");
  QVERIFY(back->isVisible());
  QCOMPARE(back->Caption(), QStringLiteral("Benachrichtigungen"));
  auto* list = rig.Find<QTreeWidget>("lvMess");
  list->setFocus();
  switch (how) {
    case 0: QTest::keyClick(list, Qt::Key_Escape); break;
    case 1: QTest::keyClick(list, Qt::Key_Left, Qt::AltModifier); break;
    case 2: SendBackMouseButton(*list->viewport()); break;
    case 3: QTest::keyClick(list, Qt::Key_Back); break;
    default: QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(15, back->height() / 2)); break;
  }
  QTRY_COMPARE(rig.VisiblePage(), int(kPageStart));
  QVERIFY(!back->isVisible());
  QVERIFY(rig.window->isVisible());
  QCOMPARE(rig.sounds, (std::vector<std::string>{"WAVE_STARTUP", "WAVE_SELECT", "WAVE_SELECT"}));
}

void TfMainTest::MouseBackButtonActsOnlyWhileTheBackButtonShows() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.server.Put("alerts/messages_DE.dat", "");
  rig.Start();
  ClickButton(rig, "btAlerts");
  // The installation's end shows the start page without touching the back
  // button: while it still shows, the mouse goes back; once hidden, nothing.
  SendBackMouseButton(*rig.window->Page(kPageMessages));
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
  const std::size_t sounds = rig.sounds.size();
  SendBackMouseButton(*rig.window->Page(kPageStart));
  SendBackMouseButton(*rig.window);
  QCOMPARE(rig.sounds.size(), sounds);
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
}

void TfMainTest::HotLinksShowOnlyOnTheOptionsPage() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.Start();
  auto* save = rig.Find<TXUIHotLabel>("hlSaveOptions");
  auto* doc = rig.Find<TXUIHotLabel>("hlOnlineDoc");
  QVERIFY(!save->isVisible() && !doc->isVisible());
  ClickButton(rig, "btOptions");
  QCOMPARE(rig.VisiblePage(), int(kPageOptions));
  QVERIFY(save->isVisible() && doc->isVisible());
  QCOMPARE(doc->x(), save->x() + save->width() + 14);
  QTest::keyClick(rig.window.get(), Qt::Key_Escape);
  ClickButton(rig, "btUpdates");
  QCOMPARE(rig.VisiblePage(), int(kPageUpdates));
  QVERIFY(!save->isVisible() && !doc->isVisible());
  // The documentation link goes to the browser.
  QTest::keyClick(rig.window.get(), Qt::Key_Escape);
  ClickButton(rig, "btOptions");
  QTest::mouseClick(doc, Qt::LeftButton, {}, QPoint(5, doc->height() / 2));
  QVERIFY(!rig.started.empty());
  QCOMPARE(rig.started.back().first, std::string(kOnlineDocumentationUrl));
}

// One run as a user makes it: open the updates page, uncheck one update,
// install the other; the progress page, the success notice, the history row
// and the new file in the product folder.
void TfMainTest::InstallOneOfTwoUpdatesThroughTheWindow() {
  MainWindowRig rig;
  const auto folder1 = rig.AddProduct(kApp1, "p1");
  const auto folder2 = rig.AddProduct(kApp2, "p2");
  qvn::ui::test::WriteBytes(folder1 / "alpha.dll", "old alpha");
  qvn::ui::test::WriteBytes(folder2 / "beta.dll", "old beta");
  rig.PublishUpdate(kApp1, "UPD00001", "Buchhaltung 2026", "alpha.dll", "new alpha");
  rig.PublishUpdate(kApp2, "UPD00002", "Lohn 2026", "beta.dll", "new beta");
  rig.Start();

  ClickButton(rig, "btUpdates");
  QCOMPARE(rig.VisiblePage(), int(kPageUpdates));
  auto* list = rig.Find<QTreeWidget>("lvUpdates");
  QCOMPARE(list->topLevelItemCount(), 2);
  QCOMPARE(rig.Find<TLabelX>("lbNewUpdates2")->text(), QStringLiteral("2"));
  QCOMPARE(rig.Find<TLabelX>("lbSelectedUpdates2")->text(), QStringLiteral("2"));
  // A double click shows the update's details with its download size.
  DoubleClickRow(*list, 0);
  QCOMPARE(rig.detailPages.size(), std::size_t(1));
  QVERIFY2(rig.detailPages[0].find("Downloadgröße: 1,50 KB") != std::string::npos, rig.detailPages[0].c_str());
  QTreeWidgetItem* lohn = list->findItems(QStringLiteral("Lohn"), Qt::MatchContains, 0).value(0);
  QVERIFY(lohn);
  QCOMPARE(lohn->text(0), QString::fromUtf8("KALVORN® Lohn 2026"));
  lohn->setCheckState(0, Qt::Unchecked);
  QCOMPARE(rig.Find<TLabelX>("lbSelectedUpdates2")->text(), QStringLiteral("1"));
  QVERIFY(rig.Find<TXUIButton>("btInstall")->isEnabled());

  // Escape and the mouse's back button while the installation runs go nowhere.
  int triedToLeave = 0;
  QTimer leaver;
  leaver.setInterval(0);
  QObject::connect(&leaver, &QTimer::timeout, [&] {
    if (!rig.session->operationRunning || rig.session->pageSwitching || triedToLeave > 0) return;
    if (rig.VisiblePage() != int(kPageProgress)) return;
    ++triedToLeave;
    QTest::keyClick(rig.window.get(), Qt::Key_Escape);
    SendBackMouseButton(*rig.window->Page(kPageProgress));
  });
  leaver.start();
  ClickButton(rig, "btInstall");
  leaver.stop();
  QCOMPARE(triedToLeave, 1);
  // The success notice on the progress page; its button now says "OK" and
  // leads back to the start page.
  QVERIFY(rig.messageBoxes.empty());
  QCOMPARE(rig.VisiblePage(), int(kPageProgress));
  QCOMPARE(rig.Find<TLabelX>("lbStatus")->text(),
           QString::fromUtf8("Die ausgewählten Produktupdates\nwurden erfolgreich installiert."));
  QCOMPARE(rig.sounds.back(), std::string("WAVE_NOTIFY"));
  QCOMPARE(rig.Find<TXUIButton>("btCancelUpdate")->text(), QStringLiteral("OK"));
  ClickButton(rig, "btCancelUpdate");
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
  QCOMPARE(qvn::ui::test::ReadBytes(folder1 / "alpha.dll"), std::string("new alpha"));
  QCOMPARE(qvn::ui::test::ReadBytes(folder2 / "beta.dll"), std::string("old beta"));

  // The back button still shows: back, and the updates page again.
  QTest::keyClick(rig.window.get(), Qt::Key_Escape);
  ClickButton(rig, "btUpdates");
  auto* history = rig.Find<QTreeWidget>("lvHistory");
  QCOMPARE(history->topLevelItemCount(), 1);
  QCOMPARE(history->topLevelItem(0)->text(0), QString::fromUtf8("KALVORN® Buchhaltung 2026"));
  QCOMPARE(history->topLevelItem(0)->text(1), QStringLiteral("#UPD00001"));
  QCOMPARE(rig.Find<TLabelX>("lbUpdateCount2")->text(), QStringLiteral("1"));
  QCOMPARE(list->topLevelItemCount(), 1);
  DoubleClickRow(*history, 0);
  QCOMPARE(rig.detailPages.size(), std::size_t(2));
  QVERIFY2(rig.detailPages[1].find("Installationsdatum: " + history->topLevelItem(0)->text(2).toStdString()) !=
               std::string::npos,
           rig.detailPages[1].c_str());
}

// A click on the install button pumped while the updates page loads its
// catalog must not start an installation inside the page switch.
void TfMainTest::InstallClickDuringAPageSwitchStartsNothing() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.PublishUpdate(kApp1, "UPD00001", "Buchhaltung 2026", "alpha.dll", "new alpha");
  rig.Start();
  // Once the catalog is loaded the install button is enabled while the
  // switch still waits and pumps: a click then must start nothing.
  auto* install = rig.Find<TXUIButton>("btInstall");
  bool clicked = false;
  QTimer clicker;
  clicker.setInterval(0);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (clicked || !rig.session->pageSwitching || !install->isEnabled()) return;
    clicked = true;
    install->click();
  });
  clicker.start();
  ClickButton(rig, "btUpdates");
  clicker.stop();
  QVERIFY(clicked);
  QCOMPARE(rig.VisiblePage(), int(kPageUpdates));
  QVERIFY(rig.messageBoxes.empty());
  QCOMPARE(rig.server.CountRequests("/" + std::string("1A2B3C4D-0000-4000-8000-000000000001/UPD00001_alpha")), 0);
}

void TfMainTest::SelectAMessageAndDeleteItWithTheKey() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.server.Put("alerts/messages_DE.dat",
                 "[M1]\r\nTo=0\r\nPriority=1\r\nSubject=Wartung\r\nURL=\r\n"
                 "[M2]\r\nTo=0\r\nSubject=Neue S\xE4tze\r\nURL=http://www.example.org/m2\r\n");
  rig.server.Put("alerts/msgpool/M2.mtx", "<p>F\xFCr alle <a href=\"http://x.example/\">hier</a></p>");
  rig.Start();
  ClickButton(rig, "btAlerts");
  auto* list = rig.Find<QTreeWidget>("lvMess");
  QCOMPARE(list->topLevelItemCount(), 2);
  QTreeWidgetItem* first = list->topLevelItem(0);
  QCOMPARE(first->text(1), QString::fromUtf8("Neue Sätze"));
  QVERIFY(first->font(1).bold());
  QVERIFY(!rig.Find<TXUIButton>("btDelMessage")->isEnabled());

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
  auto* wb = rig.Find<TWebBrowserX>("wb");
  QVERIFY2(wb->toPlainText().contains(QString::fromUtf8("Für alle hier")), qPrintable(wb->toPlainText()));
  QVERIFY(!first->font(1).bold());
  QVERIFY(rig.Find<TXUIButton>("btDelMessage")->isEnabled());
  QVERIFY(rig.Find<TXUIButton>("btMoreInfo")->isEnabled());
  QCOMPARE(rig.qdbm.ReadValue("M2"), std::string("r"));
  // A link of the page goes to the browser, never into the view.
  QVERIFY(!wb->Navigate(QStringLiteral("http://x.example/")));
  QCOMPARE(rig.started.back().first, std::string("http://x.example/"));

  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(list->topLevelItemCount(), 1);
  QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Wartung"));
  QVERIFY(list->selectedItems().isEmpty());
  QCOMPARE(rig.qdbm.ReadValue("M2"), std::string("d"));
  QVERIFY(wb->toPlainText().trimmed().isEmpty());
  QVERIFY(!rig.Find<TXUIButton>("btDelMessage")->isEnabled());

  // Shift+Insert: every message is new again, the cached texts go, the list
  // is downloaded again.
  const int listFetches = rig.server.CountRequests("/alerts/messages_DE.dat");
  QVERIFY(std::filesystem::exists(rig.DataDir() + "M2.mtx"));
  QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
  QCOMPARE(list->topLevelItemCount(), 2);
  QVERIFY(list->topLevelItem(0)->font(1).bold());
  QVERIFY(!std::filesystem::exists(rig.DataDir() + "M2.mtx"));
  QVERIFY(rig.server.CountRequests("/alerts/messages_DE.dat") > listFetches);
}

void TfMainTest::SaveOptionsWithAnEmailAddress() {
  MainWindowRig rig;
  rig.AddProduct(kApp1, "p1");
  rig.server.Put("alerts/createsubscr.php", "#0");
  QVERIFY(rig.registry.CreateKey(std::string(kMailAccountsKey) + "\\anna@example.org"));
  rig.Start();
  ClickButton(rig, "btOptions");
  auto* email = rig.Find<QComboBox>("cobEmail");
  QCOMPARE(email->count(), 1);
  QCOMPARE(email->itemText(0), QStringLiteral("anna@example.org"));
  QTest::mouseClick(rig.Find<TChecker>("rbEmail"), Qt::LeftButton, {}, QPoint(6, 8));
  QTest::mouseClick(rig.Find<TChecker>("rbTime"), Qt::LeftButton, {}, QPoint(6, 8));
  auto* time = rig.Find<QLineEdit>("xeTime");
  time->setText(QStringLiteral("07:40"));
  ClickButton(rig, "btPlus");
  QCOMPARE(time->text(), QStringLiteral("07:45"));
  email->setFocus();
  email->lineEdit()->clear();
  QTest::keyClicks(email->lineEdit(), QStringLiteral("anna@example.org "));
  auto* save = rig.Find<TXUIHotLabel>("hlSaveOptions");
  QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(5, save->height() / 2));

  std::vector<std::string> requests;
  for (const std::string& r : rig.server.Requests()) {
    if (r.rfind("/alerts/createsubscr.php", 0) == 0) requests.push_back(r);
  }
  QCOMPARE(requests.size(), std::size_t(1));
  QVERIFY2(requests[0].find("anna%40example.org") != std::string::npos ||
               requests[0].find("anna@example.org") != std::string::npos,
           requests[0].c_str());
  QVERIFY2(requests[0].find("anna%40example.org%20") == std::string::npos, requests[0].c_str());
  QCOMPARE(rig.messageBoxes.size(), std::size_t(1));
  QCOMPARE(rig.core.ReadInteger("", setting::kNotifyType, 0), 1);
  QCOMPARE(rig.core.ReadInteger("", setting::kCheckInterval, 0), 1);
  QCOMPARE(rig.core.ReadSecret("", setting::kNotifyMail), std::string("anna@example.org "));
  QCOMPARE(rig.VisiblePage(), int(kPageStart));
}

QTEST_MAIN(TfMainTest)
#include "TfMainTest.moc"
