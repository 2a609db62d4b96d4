// qvnshots OUTPUT_FOLDER: draws the message box, the detail window and every
// widget in each of its states, one PNG per scene.
// qvnshots --message-box TEXT / --detail: shows that window on the display for
// a person (or xdotool) to use; prints "closed" once it was closed.
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

#include "messages/MessagePage.h"
#include "platform/ResourceLibrary.h"
#include "ui/TfMain.h"
#include "ui/TfDetail.h"
#include "ui/TfMessDisplay.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TChecker.h"
#include "ui/widgets/TGaugeX.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TTransparentPanel.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXEdit.h"
#include "ui/widgets/TXForm.h"
#include "ui/widgets/TXUIBackButton.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/TXUIHotLabel.h"
#include "ui/widgets/WidgetArt.h"
#include "ui/widgets/TXEdit.h"
#include "ui/widgets/TGaugeX.h"
#include "ui/widgets/TXUIBackButton.h"

using namespace qvn::ui;

namespace {

QString g_out;
int g_failures = 0;

void SaveImage(const QImage& image, const QString& name) {
  const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
  if (!image.save(file)) {
    std::fprintf(stderr, "qvnshots: cannot write %s\n", qPrintable(file));
    ++g_failures;
  } else {
    std::printf("%s\n", qPrintable(file));
  }
}

void Save(QWidget& widget, const QString& name) { SaveImage(widget.grab().toImage(), name); }

QString ResourceLibrary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/libqvnres.so"); }

// Runs the modal call and grabs its window as soon as it shows, then closes it.
void GrabModal(QDialog& dialog, const QString& name, const std::function<void()>& showModal) {
  QTimer::singleShot(0, &dialog, [&] {
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    Save(dialog, name);
    dialog.accept();
  });
  showModal();
}

void Hover(QWidget& w) {
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&w, &enter);
}

QLabel* Text(QWidget* parent, const QString& text, int x, int y, const QColor& color, int pixels = 12, bool bold = false) {
  auto* label = new TLabelX(text, parent);
  QFont font(Look().uiFont);
  font.setPixelSize(pixels);
  font.setBold(bold);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  label->move(x, y);
  label->adjustSize();
  label->show();
  return label;
}

void SetInk(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::ButtonText, color);
  w->setPalette(pal);
}

void ButtonSheet(bool dark) {
  TXForm form;
  form.setFixedSize(640, 330);
  form.SetTitle(QStringLiteral("Schaltflächen"), dark ? QStringLiteral("auf dunklem Grund") : QStringLiteral("auf hellem Grund"));
  if (dark) form.LoadBackgroundFromLibrary("FORMBACKGROUND", ResourceLibrary().toStdString());
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  form.setFont(tahoma);
  const QColor label = dark ? QColor(0x65, 0xD9, 0xED) : QColor(0x30, 0x30, 0x30);
  const char* states[] = {"normal", "hot", "pressed", "focused", "disabled"};
  for (int i = 0; i < 5; ++i) Text(&form, QString::fromLatin1(states[i]), 110 + i * 95, 44, label, 11);
  struct Row {
    const char* name;
    TXUIButton::Style style;
    QColor ink;
  };
  const Row rows[] = {{"Blue", TXUIButton::Style::xbsBlue, Qt::white},
                      {"Aero", TXUIButton::Style::xbsAero, Qt::black},
                      {"Aqua", TXUIButton::Style::xbsAqua, Qt::black},
                      {"Luna", TXUIButton::Style::xbsLuna, Qt::black},
                      {"Flat", TXUIButton::Style::xbsFlat, dark ? QColor(Qt::white) : QColor(Qt::black)}};
  std::vector<TXUIButton*> focusable;
  form.show();
  for (int r = 0; r < 5; ++r) {
    const int y = 66 + r * 36;
    Text(&form, QString::fromLatin1(rows[r].name), 24, y + 4, label, 12, true);
    for (int s = 0; s < 5; ++s) {
      auto* b = new TXUIButton(&form);
      b->SetStyle(rows[r].style);
      b->setGeometry(110 + s * 95, y, 85, 25);
      b->setText(QStringLiteral("Updates"));
      SetInk(b, rows[r].ink);
      b->show();
      if (s == 1) Hover(*b);
      if (s == 2) b->setDown(true);
      if (s == 3) focusable.push_back(b);
      if (s == 4) b->setEnabled(false);
    }
  }
  // Button types in the aqua style.
  const int y = 66 + 5 * 36 + 4;
  Text(&form, QStringLiteral("Typen"), 24, y + 4, label, 12, true);
  int x = 110;
  for (auto type : {TXUIButton::ButtonType::xbtPlus, TXUIButton::ButtonType::xbtMinus, TXUIButton::ButtonType::xbtArrowDown,
                    TXUIButton::ButtonType::xbtSpinUp, TXUIButton::ButtonType::xbtSpinDown}) {
    auto* b = new TXUIButton(&form);
    b->SetStyle(dark ? TXUIButton::Style::xbsAqua : TXUIButton::Style::xbsAero);
    b->SetButtonType(type);
    b->move(x, y);
    b->show();
    x += b->width() + 8;
  }
  auto* wide = new TXUIButton(&form);
  wide->SetStyle(dark ? TXUIButton::Style::xbsAqua : TXUIButton::Style::xbsAero);
  wide->setGeometry(x + 20, y, 200, 25);
  wide->setText(QStringLiteral("Ausgewählte Updates installieren"));
  wide->show();
  QApplication::processEvents();
  // One window has one focus: each button of the focused column is grabbed
  // while it holds it and laid over the sheet.
  QImage sheet = form.grab().toImage();
  for (TXUIButton* b : focusable) {
    form.activateWindow();
    b->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QPainter p(&sheet);
    p.drawPixmap(b->pos(), form.grab(b->geometry()));
  }
  SaveImage(sheet, dark ? QStringLiteral("buttons_dark") : QStringLiteral("buttons_light"));
}

void WidgetSheet() {
  TXForm form;
  form.setFixedSize(720, 422);
  form.SetTitle(QStringLiteral("KALVORN Update Services"), QStringLiteral("Steuerelemente"));
  form.LoadBackgroundFromLibrary("FORMBACKGROUND", ResourceLibrary().toStdString());
  form.ApplyMainWindowStyle();
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  form.setFont(tahoma);
  SetInk(&form, QColor(0x65, 0xD9, 0xED));
  form.show();

  auto* back = new TXUIBackButton(&form);
  back->move(24, 44);
  back->SetCaption(QStringLiteral("Optionen"));
  back->show();
  back->SetCaption(QStringLiteral("Optionen"));
  auto* backHot = new TXUIBackButton(&form);
  backHot->move(250, 44);
  backHot->show();
  backHot->SetCaption(QStringLiteral("Produktupdates"));
  QMouseEvent move(QEvent::MouseMove, QPointF(14, 16), QPointF(14, 16), QPointF(14, 16), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(backHot, &move);
  auto* backOff = new TXUIBackButton(&form);
  backOff->move(520, 44);
  backOff->show();
  backOff->SetCaption(QStringLiteral("Gesperrt"));
  backOff->setEnabled(false);

  Text(&form, QStringLiteral("Allgemeine Optionen"), 24, 94, Qt::white, 16);
  int y = 124;
  for (auto [caption, checked] : {std::pair{"Automatisch auf Updates überprüfen", true},
                                  std::pair{"Verfügbare Updates herunterladen", false}}) {
    auto* c = new TChecker(&form);
    c->SetCaption(QString::fromUtf8(caption));
    c->SetChecked(checked);
    c->move(24, y);
    c->show();
    y += 20;
  }
  auto* hotCheck = new TChecker(&form);
  hotCheck->SetCaption(QStringLiteral("Unter der Maus"));
  hotCheck->move(24, y);
  hotCheck->show();
  Hover(*hotCheck);
  y += 20;
  auto* offCheck = new TChecker(&form);
  offCheck->SetCaption(QStringLiteral("Nicht verfügbar"));
  offCheck->SetChecked(true);
  offCheck->setEnabled(false);
  offCheck->move(24, y);
  offCheck->show();

  auto* rbStartup = new TChecker(&form);
  rbStartup->SetStyle(TChecker::Style::csRadiobutton);
  rbStartup->SetGroup(1);
  rbStartup->SetCaption(QStringLiteral("Beim Systemstart (nicht für Server empfohlen)"));
  rbStartup->move(300, 124);
  rbStartup->show();
  auto* rbTime = new TChecker(&form);
  rbTime->SetStyle(TChecker::Style::csRadiobutton);
  rbTime->SetGroup(1);
  rbTime->SetCaption(QStringLiteral("Täglich zu folgender Uhrzeit:"));
  rbTime->SetChecked(true);
  rbTime->move(300, 146);
  rbTime->show();
  auto* xeTime = new TXEdit(&form);
  xeTime->SetKind(TXEdit::Kind::ekTime);
  xeTime->setGeometry(490, 142, 41, 23);
  xeTime->setText(QStringLiteral("12:00"));
  xeTime->show();
  auto* plus = new TXUIButton(&form);
  plus->SetStyle(TXUIButton::Style::xbsAqua);
  plus->SetButtonType(TXUIButton::ButtonType::xbtPlus);
  plus->move(534, 142);
  plus->show();
  auto* minus = new TXUIButton(&form);
  minus->SetStyle(TXUIButton::Style::xbsAqua);
  minus->SetButtonType(TXUIButton::ButtonType::xbtMinus);
  minus->move(560, 142);
  minus->show();

  y = 252;
  Text(&form, QStringLiteral("Verweise"), 24, y - 30, Qt::white, 16);
  struct HotCase {
    const char* caption;
    int state;  // 0 normal, 1 hot, 2 marked, 3 disabled, 4 arrow
  };
  int x = 24;
  for (HotCase hc : {HotCase{"Einstellungen speichern", 0}, HotCase{"Online-Dokumentation", 1}, HotCase{"Markiert", 2},
                     HotCase{"Gesperrt", 3}, HotCase{"Weiter", 4}}) {
    auto* hl = new TXUIHotLabel(&form);
    hl->SetCaption(QString::fromUtf8(hc.caption));
    if (hc.state == 2) hl->SetMarked(true);
    if (hc.state == 3) hl->setEnabled(false);
    if (hc.state == 4) hl->SetButtonStyle(TXUIHotLabel::ButtonStyle::bsBlueArrow);
    hl->move(x, y);
    hl->show();
    if (hc.state == 1) Hover(*hl);
    x += hl->width() + 18;
  }

  Text(&form, QStringLiteral("Fortschritt"), 24, 288, Qt::white, 16);
  int gx = 24;
  for (int progress : {0, 45, 100}) {
    auto* pb = new TGaugeX(&form);
    pb->setGeometry(gx, 316, 200, 22);
    pb->SetBackColor(Qt::black);
    pb->SetShowText(progress == 45);
    SetInk(pb, Qt::white);
    pb->SetProgress(progress);
    pb->show();
    gx += 222;
  }
  auto* status = new TLabelX(QStringLiteral("Update 2 von 3 wird heruntergeladen ..."), &form);
  QFont statusFont(Look().uiFont);
  statusFont.setPixelSize(13);
  status->setFont(statusFont);
  SetInk(status, QColor(0xB0, 0xFF, 0xFF));
  status->setGeometry(24, 346, 660, 20);
  status->show();
  auto* cancel = new TXUIButton(&form);
  cancel->SetStyle(TXUIButton::Style::xbsAqua);
  cancel->setGeometry(24, 376, 75, 25);
  cancel->setText(QStringLiteral("Abbrechen"));
  cancel->show();
  QApplication::processEvents();
  Save(form, QStringLiteral("widgets"));
}

QLabel* Picture(QWidget* parent, const char* name, int x, int y) {
  auto* label = new QLabel(parent);
  const auto png = qvn::platform::LoadResourceImage(name, ResourceLibrary().toStdString());
  if (png) label->setPixmap(QPixmap::fromImage(QImage::fromData(png->data(), static_cast<int>(png->size()))));
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The main window's frame with its background, as the pages will sit in it.
void MainFrame(TXForm& form) {
  form.setFixedSize(962, 702);
  form.SetTitle(QStringLiteral("KALVORN Update Services"));
  form.LoadBackgroundFromLibrary("FORMBACKGROUND", ResourceLibrary().toStdString());
  form.ApplyMainWindowStyle();
  QFont font(Look().uiFont);
  font.setPointSize(8);
  form.setFont(font);
  SetInk(&form, QColor(0x65, 0xD9, 0xED));
}

// The progress page's pictures, status, gauge and button in their places.
void ProgressPage() {
  TXForm form;
  MainFrame(form);
  auto* back = new TXUIBackButton(&form);
  back->move(33, 58);
  back->SetCaption(QStringLiteral("Produktupdates"));
  auto* page = new TTransparentPanel(&form);
  page->setGeometry(33, 120, 898, 531);
  Picture(page, "DLGICON_INSTALL", 272, 62);
  Picture(page, "Relief", 243, 120);
  auto* status = new TLabelX(QString::fromUtf8("Update 2 von 3 wird heruntergeladen ..."), page);
  status->setAlignment(Qt::AlignCenter);
  status->setWordWrap(true);
  QFont statusFont(Look().uiFont);
  statusFont.setPixelSize(13);
  status->setFont(statusFont);
  SetInk(status, QColor(0xB0, 0xFF, 0xFF));
  status->setGeometry(256, 244, 392, 36);
  auto* pb = new TGaugeX(page);
  pb->setGeometry(323, 286, 258, 22);
  pb->SetBackColor(Qt::black);
  pb->SetShowText(false);
  pb->SetProgress(62);
  auto* cancel = new TXUIButton(page);
  cancel->SetStyle(TXUIButton::Style::xbsAqua);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  cancel->setFont(tahoma);
  cancel->setGeometry(415, 320, 75, 25);
  cancel->setText(QStringLiteral("Abbrechen"));
  auto* notice = new TLabelX(QString::fromUtf8("© 2026 KALVORN. Alle Rechte vorbehalten."), page);
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  notice->setGeometry(256, 394, 392, 36);
  form.show();
  QApplication::processEvents();
  Save(form, QStringLiteral("progresspage_composition"));
}

void StartPage() {
  TXForm form;
  form.setFixedSize(962, 702);
  form.SetTitle(QStringLiteral("KALVORN Update Services"));
  form.LoadBackgroundFromLibrary("FORMBACKGROUND", ResourceLibrary().toStdString());
  form.ApplyMainWindowStyle();
  QFont segoe(Look().uiFont);
  segoe.setPointSize(8);
  form.setFont(segoe);
  SetInk(&form, QColor(0x65, 0xD9, 0xED));
  auto* page = new TTransparentPanel(&form);
  page->setGeometry(33, 120, 888, 495);
  auto* logo = new QLabel(page);
  const auto png = qvn::platform::LoadResourceImage("LARGE_APPLOGO", ResourceLibrary().toStdString());
  if (png) logo->setPixmap(QPixmap::fromImage(QImage::fromData(png->data(), static_cast<int>(png->size()))));
  logo->setGeometry(168, 90, 560, 230);
  auto* welcome = new TLabelX(QString::fromUtf8("Herzlich willkommen beim KALVORN Update-Service. Hier erhalten Sie alle "
                                                "verfügbaren Software-Updates sowie Benachrichtigungen von unserem Service-Team."),
                              page);
  welcome->setWordWrap(true);
  welcome->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont big(Look().uiFont);
  big.setPixelSize(16);
  welcome->setFont(big);
  SetInk(welcome, Qt::white);
  welcome->setGeometry(180, 210, 391, 73);
  auto* notice = new TLabelX(QString::fromUtf8("© 2026 KALVORN. Alle Rechte vorbehalten.\nDieses Programm hält Ihre "
                                               "KALVORN-Produkte auf dem neuesten Stand."),
                             page);
  notice->setWordWrap(true);
  notice->setGeometry(180, 355, 477, 45);
  int x = 181;
  for (const char* caption : {"Updates", "Nachrichten", "Optionen"}) {
    auto* b = new TXUIButton(page);
    b->SetStyle(TXUIButton::Style::xbsAqua);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    b->setFont(tahoma);
    SetInk(b, Qt::black);
    b->setGeometry(x, 300, 100, 25);
    b->setText(QString::fromUtf8(caption));
    x += 110;
  }
  form.show();
  QApplication::processEvents();
  Save(form, QStringLiteral("startpage_composition"));
}

// The main window as a user sees it: each page with rows in its lists, the
// progress page in the middle of a run, a message on the messages page.
void MainWindowPages(const QString& temp) {
  TfMain window(ResourceLibrary().toStdString(), {});
  using qvn::Counter;
  window.ShowUpdateRows({{true, "KALVORN® Buchhaltung 2026 Update 3", "06.12.2026", "", "DEMO0001", "", "", ""},
                         {false, "KALVORN® Lohn 2026 Update 1", "05.12.2026", "", "DEMO0002", "", "", ""},
                         {true, "KALVORN® Kasse 7 Sicherheitsupdate", "01.12.2026", "", "DEMO0003", "", "", ""}});
  window.SetCounter(Counter::NewUpdates, 3);
  window.SetCounter(Counter::SelectedUpdates, 2);
  window.SetButtonEnabled(qvn::Button::Install, true);
  window.ShowHistoryRows({{"KALVORN® Buchhaltung 2026 Update 2", "#BH260002", "14.11.2026 09:12", ""},
                          {"KALVORN® Lohn 2026 Update 0", "#LO260000", "02.11.2026 17:40", ""},
                          {"KALVORN® Buchhaltung 2026 Update 1", "#BH260001", "21.10.2026 08:03", ""}});
  window.SetCounter(Counter::InstalledUpdates, 3);
  window.ShowMessageRows({{"09.12.2025", "Sicherheitshinweis", "m3", "", 1, true},
                          {"08.12.2025", "Neue Steuersätze ab Januar", "m2", "https://www.kalvorn.de/", 4, false},
                          {"07.12.2025", "Wartungsfenster am Wochenende", "m1", "", 0, true},
                          {"01.12.2025", "Hinweis für den Hauptrechner", "m0", "", 3, true}});
  window.SetMailAccounts({"anna.berger@example.org", "buchhaltung@example.org"});
  for (auto b : {qvn::Button::Updates, qvn::Button::Alerts, qvn::Button::Options}) window.SetButtonEnabled(b, true);
  window.show();
  QApplication::processEvents();
  auto page = [&](int index, const char* caption) {
    for (int i = 0; i < 5; ++i) window.HidePage(i);
    if (caption) {
      window.ShowBackButton(caption);
    } else {
      window.HideBackButton();
    }
    window.SetOptionLinksVisible(index == qvn::kPageOptions);
    window.ShowPage(index);
    QApplication::processEvents();
  };
  page(qvn::kPageStart, nullptr);
  Save(window, QStringLiteral("main_start"));
  {
    TfMain bare(ResourceLibrary().toStdString(), {});
    bare.SetWelcomeText("Es konnten keine updateberechtigten Produkte auf diesem Computer ermittelt werden. Bitte "
                        "überprüfen Sie, ob alle Produkte installiert und aktiviert wurden.");
    bare.show();
    bare.ShowPage(qvn::kPageStart);
    QApplication::processEvents();
    Save(bare, QStringLiteral("main_start_no_products"));
  }
  page(qvn::kPageUpdates, "Produktupdates");
  Save(window, QStringLiteral("main_updates"));
  page(qvn::kPageMessages, "Benachrichtigungen");
  auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvMess"));
  list->setCurrentItem(list->topLevelItem(1));
  window.UpdateMessageRow(1, {"08.12.2025", "Neue Steuersätze ab Januar", "m2", "https://www.kalvorn.de/", 4, false});
  // The message's picture, as the server would provide it, from a local file.
  const QString picture = QDir(temp).filePath(QStringLiteral("hinweis.png"));
  WidgetArt("mess_sun").scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(picture);
  qvn::ShowMessagePage(window, temp.toStdString(), Look().uiFont.toStdString(), "Neue Steuersätze ab Januar",
                       "<p><img src=\"" + picture.toStdString() + "\" width=48 height=48 align=left>Ab Januar gelten neue Steuersätze. Das Update für die Buchhaltung bringt sie mit.</p>"
                       "<p>Weitere Informationen finden Sie unter <a href=\"https://www.kalvorn.de/\">www.kalvorn.de</a>.</p>");
  window.SetButtonEnabled(qvn::Button::DelMessage, true);
  window.SetButtonEnabled(qvn::Button::MoreInfo, true);
  QApplication::processEvents();
  Save(window, QStringLiteral("main_messages"));
  qvn::OptionsControls options;
  options.atStartup = false;
  options.timeText = "07:45";
  options.onScreen = false;
  options.emailText = "anna.berger@example.org";
  window.ShowOptions(options);
  page(qvn::kPageOptions, "Optionen");
  Save(window, QStringLiteral("main_options"));
  window.ShowStatus("Update 1 von 2 wird heruntergeladen...");
  window.ResetGauge();
  window.SetProgress(62, 100);
  page(qvn::kPageProgress, "Produktupdates");
  Save(window, QStringLiteral("main_progress"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && QString::fromLatin1(argv[1]) == QLatin1String("--message-box")) {
    TfMessDisplay box([](std::string_view name) { std::printf("sound %.*s\n", int(name.size()), name.data()); });
    box.ShowMessageBox(QString::fromLocal8Bit(argv[2]));
    std::printf("closed\n");
    return 0;
  }
  if (argc == 2 && QString::fromLatin1(argv[1]) == QLatin1String("--detail")) {
    const QString temp = QDir::temp().filePath(QStringLiteral("qvnshots-%1/").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(temp);
    TfDetail detail(temp.toStdString(), Look().uiFont, [](std::string_view address) {
      std::printf("open %.*s\n", int(address.size()), address.data());
      return true;
    });
    (void)detail.ShowUpdateDetail({"KALVORN® Praxis 2026", "A1B2C3D4", "http://www.kalvorn.example/info", "",
                                   "Downloadgröße: 1,50 MB"});
    QDir(temp).removeRecursively();
    std::printf("closed\n");
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: qvnshots OUTPUT_FOLDER | --message-box TEXT | --detail\n");
    return 2;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  std::printf("fonts: ui \"%s\", title \"%s\", symbol font %s\n", qPrintable(Look().uiFont), qPrintable(Look().titleFont),
              HasSymbolFont() ? "present" : "missing");

  TfMessDisplay box([](std::string_view) {});
  GrabModal(box, QStringLiteral("messagebox"), [&] {
    box.ShowMessageBox(QString::fromUtf8("Die ausgewählten Updates wurden erfolgreich installiert."));
  });
  GrabModal(box, QStringLiteral("messagebox_long"), [&] {
    QString text = QString::fromUtf8(
        "Die Verbindung zum KALVORN Update-Server konnte nicht hergestellt werden.\n"
        "Bitte prüfen Sie Ihre Internetverbindung und die Einstellungen Ihrer Firewall.\n");
    for (int i = 1; i <= 6; ++i) text += QString::fromUtf8("Zeile %1 eines langen Textes, der unten abgeschnitten wird.\n").arg(i);
    box.ShowMessageBox(text);
  });

  const QString temp = QDir::temp().filePath(QStringLiteral("qvnshots-%1/").arg(QCoreApplication::applicationPid()));
  QDir().mkpath(temp);
  TfDetail detail(temp.toStdString(), Look().uiFont, [](std::string_view) { return true; });
  GrabModal(detail, QStringLiteral("detail"), [&] {
    (void)detail.ShowUpdateDetail({"KALVORN® Praxis 2026", "A1B2C3D4", "http://www.kalvorn.example/updates/A1B2C3D4",
                                   "Dieses Update verbessert den Abgleich mit dem Server und behebt einen Fehler beim "
                                   "Drucken von Berichten mit mehr als 100 Seiten.",
                                   "Downloadgröße: 1,50 MB"});
  });
  GrabModal(detail, QStringLiteral("detail_without_link"), [&] {
    (void)detail.ShowUpdateDetail({"KALVORN® Kasse 7", "0000A0F1", "", "", "Installationsdatum: 12.12.2026 21:40"});
  });

  ButtonSheet(true);
  ButtonSheet(false);
  WidgetSheet();
  StartPage();
  ProgressPage();
  MainWindowPages(temp);
  QDir(temp).removeRecursively();
  return g_failures == 0 ? 0 : 1;
}
