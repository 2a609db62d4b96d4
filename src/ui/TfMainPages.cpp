// The main window's five pages: every control in its place, with its name,
// text and look. What the controls do is wired in TfMain.cpp.
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/ResourceLibrary.h"
#include "ui/TfMain.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TChecker.h"
#include "ui/widgets/TGaugeX.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TTransparentPanel.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXEdit.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/TXUIHotLabel.h"

namespace qvn::ui {
namespace {

const QColor kHotLinkColor(0x20, 0xCA, 0xEE);
const QColor kStatusColor(0xB0, 0xFF, 0xFF);

QFont PixelFont(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

void SetInk(QWidget& w, const QColor& color) {
  QPalette pal = w.palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::ButtonText, color);
  pal.setColor(QPalette::Text, color);
  w.setPalette(pal);
}

TLabelX* Label(QWidget* page, const char* name, const QString& text, int x, int y, const QColor* ink = nullptr) {
  auto* label = new TLabelX(text, page);
  label->setObjectName(QString::fromLatin1(name));
  if (ink) SetInk(*label, *ink);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// A white heading: the UI font at 16 pixels.
TLabelX* Heading(QWidget* page, const char* name, const QString& text, int x, int y) {
  const QColor white(Qt::white);
  auto* label = Label(page, name, text, x, y, &white);
  label->setFont(PixelFont(Look().uiFont, 16));
  label->adjustSize();
  return label;
}

TXUIButton* Button(QWidget* page, const char* name, const QString& caption, QRect place,
                   TXUIButton::Style style = TXUIButton::Style::xbsAqua) {
  auto* button = new TXUIButton(page);
  button->setObjectName(QString::fromLatin1(name));
  button->SetStyle(style);
  button->setFont(PixelFont(QStringLiteral("Tahoma"), 11));
  SetInk(*button, Qt::black);
  button->setGeometry(place);
  button->setText(caption);
  return button;
}

TChecker* Checker(QWidget* page, const char* name, const QString& caption, int x, int y, int radioGroup = 0) {
  auto* checker = new TChecker(page);
  checker->setObjectName(QString::fromLatin1(name));
  if (radioGroup > 0) {
    checker->SetStyle(TChecker::Style::csRadiobutton);
    checker->SetGroup(radioGroup);
  }
  checker->SetCaption(caption);
  checker->move(x, y);
  checker->SetChecked(true);
  return checker;
}

QLabel* Picture(QWidget* page, const char* name, const char* image, const std::filesystem::path& library, int x, int y) {
  const auto png = platform::LoadResourceImage(image, library);
  QImage picture;
  if (!png || !picture.loadFromData(png->data(), static_cast<int>(png->size()), "PNG")) {
    throw std::runtime_error(std::string("resource image missing: ") + image);
  }
  auto* label = new QLabel(page);
  label->setObjectName(QString::fromLatin1(name));
  label->setPixmap(QPixmap::fromImage(picture));
  label->move(x, y);
  label->adjustSize();
  return label;
}

TXUIHotLabel* HotLink(QWidget* page, const char* name, const QString& caption, int x, int y) {
  auto* link = new TXUIHotLabel(page);
  link->setObjectName(QString::fromLatin1(name));
  link->SetButtonStyle(TXUIHotLabel::ButtonStyle::bsBlueOrb);
  link->SetColors(kHotLinkColor, Qt::white);
  link->SetHandCursor(true);
  link->SetCaption(caption);
  link->move(x, y);
  link->hide();
  return link;
}

// List rows of the height of a 16-pixel picture, with or without one.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 18));
    return size;
  }
};

}  // namespace

QTreeWidget* TfMain::MakeList(QWidget* page, const char* name, QRect place,
                              const std::vector<std::pair<QString, int>>& columns) {
  auto* list = new QTreeWidget(page);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(place);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setFont(PixelFont(Look().uiFont, 12));
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setItemDelegate(new RowDelegate(list));
  QPalette pal = list->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::ButtonText, Qt::black);
  list->setPalette(pal);
  QStringList captions;
  for (const auto& column : columns) captions << column.first;
  list->setHeaderLabels(captions);
  list->header()->setSectionsClickable(false);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(false);
  list->header()->setFont(PixelFont(Look().uiFont, 12));
  list->header()->setFixedHeight(20);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) list->setColumnWidth(i, columns[static_cast<std::size_t>(i)].second);
  return list;
}

void TfMain::BuildStartPage(const std::filesystem::path& library) {
  QWidget* page = pages_[0];
  Picture(page, "igBigLogo", "LARGE_APPLOGO", library, 168, 90);
  lbWelcome_ = new TLabelX(QString::fromUtf8("Herzlich willkommen beim KALVORN Update-Service. Hier erhalten Sie alle "
                                             "verfügbaren Software-Updates sowie Benachrichtigungen von unserem Service-Team."),
                           page);
  lbWelcome_->setObjectName(QStringLiteral("lbWelcome"));
  lbWelcome_->setWordWrap(true);
  lbWelcome_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbWelcome_->setFont(PixelFont(Look().uiFont, 16));
  SetInk(*lbWelcome_, Qt::white);
  lbWelcome_->setGeometry(180, 210, 391, 73);
  auto* notice = new TLabelX(QString::fromUtf8("© 2026 KALVORN. Alle Rechte vorbehalten.\nDieses Programm hält Ihre "
                                               "KALVORN-Produkte auf dem neuesten Stand."),
                             page);
  notice->setObjectName(QStringLiteral("lbNotice"));
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  notice->setGeometry(180, 355, 477, 45);
  lbVer_ = Label(page, "lbVer", QStringLiteral("x"), 180, 412);
  lbVer_->hide();
  btUpdates_ = Button(page, "btUpdates", QStringLiteral("Updates"), {181, 300, 100, 25});
  btAlerts_ = Button(page, "btAlerts", QStringLiteral("Nachrichten"), {291, 300, 100, 25});
  btOptions_ = Button(page, "btOptions", QStringLiteral("Optionen"), {401, 300, 100, 25});
  int tag = kPageUpdates;
  for (TXUIButton* b : {btUpdates_, btAlerts_, btOptions_}) {
    b->setProperty("tag", tag++);
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);
  }
}

void TfMain::BuildUpdatesPage() {
  QWidget* page = pages_[1];
  Heading(page, "Label4",
          QString::fromUtf8("Wählen Sie in der folgenden Liste die Updates aus, die jetzt installiert werden sollen."), 60, 20);
  lvUpdates_ = MakeList(page, "lvUpdates", {60, 50, 780, 110},
                        {{QStringLiteral("Produktupdate"), 620}, {QStringLiteral("Herausgegeben am"), 130}});
  Label(page, "lbNewUpdates", QString::fromUtf8("Verfügbare Updates:"), 60, 170);
  lbNewUpdates2_ = Label(page, "lbNewUpdates2", QStringLiteral("0"), 200, 170);
  Label(page, "lbSelectedUpdates", QString::fromUtf8("Ausgewählte Updates:"), 60, 190);
  lbSelectedUpdates2_ = Label(page, "lbSelectedUpdates2", QStringLiteral("0"), 200, 190);
  btInstall_ = Button(page, "btInstall", QStringLiteral("Ausgewählte Updates installieren"), {640, 170, 200, 25});
  btInstall_->setEnabled(false);
  Heading(page, "Label7", QStringLiteral("Updateverlauf"), 60, 230);
  lvHistory_ = MakeList(page, "lvHistory", {60, 260, 780, 230},
                        {{QStringLiteral("Produktupdate"), 515},
                         {QStringLiteral("Update-ID"), 105},
                         {QStringLiteral("Installationsdatum"), 130}});
  Label(page, "lbUpdateCount", QStringLiteral("Installierte Updates:"), 60, 500);
  lbUpdateCount2_ = Label(page, "lbUpdateCount2", QStringLiteral("0"), 200, 500);
  for (TLabelX* counter : {lbNewUpdates2_, lbSelectedUpdates2_, lbUpdateCount2_}) counter->resize(60, counter->height());
}

void TfMain::BuildMessagesPage() {
  QWidget* page = pages_[2];
  Heading(page, "Label1",
          QString::fromUtf8("Wählen Sie in der folgenden Nachrichtenliste die anzuzeigende Mitteilung aus."), 60, 20);
  lvMess_ = MakeList(page, "lvMess", {60, 50, 780, 152}, {{QStringLiteral("Datum"), 120}, {QStringLiteral("Betreff"), 630}});
  lvMess_->setIconSize(QSize(16, 16));
  wb_ = new TWebBrowserX(page);
  wb_->setObjectName(QStringLiteral("wb"));
  wb_->setGeometry(60, 210, 780, 271);
  wb_->SetDownloadOptions(TWebBrowserX::DLCTL_DLIMAGES | TWebBrowserX::DLCTL_VIDEOS | TWebBrowserX::DLCTL_BGSOUNDS);
  wb_->SetUserInterfaceOptions(0);
  wb_->SetDefaultContextMenu(false);
  wb_->SetReplaceCaption(false);
  wb_->SetEnableDDE(false);
  wb_->SetFpExceptions(true);
  wb_->Print().header = QStringLiteral("&w&bSeite &p von &P");
  wb_->Print().footer = QStringLiteral("&u&b&d");
  wb_->Print().orientation = TWebBrowserX::Orientation::poPortrait;
  QPalette pal = wb_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  wb_->setPalette(pal);
  btDelMessage_ = Button(page, "btDelMessage", QString::fromUtf8("Nachricht löschen"), {60, 490, 113, 25});
  btMoreInfo_ = Button(page, "btMoreInfo", QStringLiteral("Mehr Info ..."), {180, 490, 113, 25});
  btDelMessage_->setEnabled(false);
  btMoreInfo_->setEnabled(false);
}

void TfMain::BuildOptionsPage() {
  QWidget* page = pages_[3];
  const QColor white(Qt::white);
  Heading(page, "Label2", QString::fromUtf8("Allgemeine Optionen für Update Services"), 60, 20);
  cbCheckUpdates_ = Checker(page, "cbCheckUpdates",
                            QString::fromUtf8("Automatisch auf Updates überprüfen und bei Verfügbarkeit benachrichtigen"), 60, 50);
  cbCheckMessages_ = Checker(page, "cbCheckMessages",
                             QString::fromUtf8("Automatisch auf Eingang neuer Service-Mitteilungen überprüfen"), 60, 70);
  cbDownload_ = Checker(page, "cbDownload",
                        QString::fromUtf8("Verfügbare Updates herunterladen und Installation vorbereiten"), 60, 90);
  Heading(page, "Label3",
          QString::fromUtf8("Zeitpunkt für die automatische Überprüfung auf Updates und Mitteilungen"), 60, 130);
  rbStartup_ = Checker(page, "rbStartup", QString::fromUtf8("Beim Systemstart (nicht für Server empfohlen)"), 60, 160, 1);
  rbTime_ = Checker(page, "rbTime", QString::fromUtf8("Täglich zu folgender Uhrzeit:"), 350, 160, 1);
  rbStartup_->SetChecked(true);
  xeTime_ = new TXEdit(page);
  xeTime_->setObjectName(QStringLiteral("xeTime"));
  xeTime_->SetKind(TXEdit::Kind::ekTime);
  xeTime_->setGeometry(540, 158, 41, 23);
  xeTime_->setText(QStringLiteral("12:00"));
  btPlus_ = Button(page, "btPlus", {}, {584, 158, 23, 23});
  btPlus_->SetButtonType(TXUIButton::ButtonType::xbtPlus);
  btMinus_ = Button(page, "btMinus", {}, {610, 158, 23, 23});
  btMinus_->SetButtonType(TXUIButton::ButtonType::xbtMinus);
  Heading(page, "Label8",
          QString::fromUtf8("Optionen für die Benachrichtigung beim Eingang von Service-Mitteilungen"), 60, 200);
  cbNotify_ = Checker(page, "cbNotify", QString::fromUtf8("Über den Eingang neuer Service-Mitteilungen benachrichtigen"), 60, 230);
  Label(page, "Label6", QStringLiteral("Bevorzugte Benachrichtigungsart:"), 60, 260, &white);
  rbScreen_ = Checker(page, "rbScreen", QStringLiteral("Meldung auf dem Bildschirm ausgeben"), 60, 280, 3);
  rbEmail_ = Checker(page, "rbEmail", QStringLiteral("Als E-Mail an diese Adresse senden:"), 60, 300, 3);
  rbScreen_->SetChecked(true);
  cobEmail_ = new QComboBox(page);
  cobEmail_->setObjectName(QStringLiteral("cobEmail"));
  cobEmail_->setEditable(true);
  cobEmail_->setInsertPolicy(QComboBox::NoInsert);
  cobEmail_->setGeometry(60, 330, 241, 23);
  cobEmail_->setFont(PixelFont(Look().uiFont, 12));
  QPalette pal = cobEmail_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::ButtonText, Qt::black);
  cobEmail_->setPalette(pal);
  Label(page, "Label5", QString::fromUtf8("Benachrichtigungen für folgende Nachrichtentypen:"), 350, 260, &white);
  rbHighPrio_ = Checker(page, "rbHighPrio", QString::fromUtf8("nur Nachrichten mit hoher Priorität"), 350, 280, 2);
  rbAllPrio_ = Checker(page, "rbAllPrio", QStringLiteral("alle Nachrichten"), 350, 300, 2);
  rbHighPrio_->SetChecked(true);
  hlSaveOptions_ = HotLink(page, "hlSaveOptions", QStringLiteral("Einstellungen speichern"), 0, 550);
  hlOnlineDoc_ = HotLink(page, "hlOnlineDoc", QStringLiteral("Online-Dokumentation"),
                         hlSaveOptions_->x() + hlSaveOptions_->width() + 14, 550);
}

void TfMain::BuildProgressPage(const std::filesystem::path& library) {
  QWidget* page = pages_[4];
  Picture(page, "igInstallLogo", "DLGICON_INSTALL", library, 272, 62);
  Picture(page, "igRelief", "Relief", library, 243, 120);
  lbStatus_ = new TLabelX(page);
  lbStatus_->setObjectName(QStringLiteral("lbStatus"));
  lbStatus_->setAlignment(Qt::AlignCenter);
  lbStatus_->setWordWrap(true);
  lbStatus_->setFont(PixelFont(Look().uiFont, 13));
  SetInk(*lbStatus_, kStatusColor);
  lbStatus_->setGeometry(256, 244, 392, 36);
  pb_ = new TGaugeX(page);
  pb_->setObjectName(QStringLiteral("pb"));
  pb_->setGeometry(323, 286, 258, 22);
  pb_->SetBackColor(Qt::black);
  pb_->SetBorderColor(QColor(0x26, 0x84, 0x95));
  pb_->SetShowText(false);
  btCancelUpdate_ = Button(page, "btCancelUpdate", QStringLiteral("Abbrechen"), {415, 320, 75, 25});
  btCancelUpdate_->setProperty("tag", 0);
  auto* notice = new TLabelX(QString::fromUtf8("© 2026 KALVORN. Alle Rechte vorbehalten."), page);
  notice->setObjectName(QStringLiteral("LabelX1"));
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  notice->setGeometry(256, 394, 392, 36);
}

}  // namespace qvn::ui
