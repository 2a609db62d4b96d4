#include "ui/TfMain.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include "main/ClientSession.h"
#include "main/History.h"
#include "main/InteractiveStart.h"
#include "main/MessageView.h"
#include "main/Navigation.h"
#include "main/OptionsPage.h"
#include "main/Startup.h"
#include "main/UpdateCatalog.h"
#include "main/UpdateDownload.h"
#include "ui/TfDetail.h"
#include "ui/TfMessDisplay.h"
#include "ui/widgets/EventPump.h"
#include "ui/widgets/SharedLook.h"
#include "ui/widgets/TChecker.h"
#include "ui/widgets/TGaugeX.h"
#include "ui/widgets/TLabelX.h"
#include "ui/widgets/TTransparentPanel.h"
#include "ui/widgets/TWebBrowserX.h"
#include "ui/widgets/TXEdit.h"
#include "ui/widgets/TXUIBackButton.h"
#include "ui/widgets/TXUIButton.h"
#include "ui/widgets/TXUIHotLabel.h"
#include "ui/widgets/WidgetArt.h"

namespace qvn::ui {
namespace {

// Client area as designed.
constexpr int kWidth = 962;
constexpr int kHeight = 702;
constexpr QPoint kPagePlace(33, 120);
constexpr QSize kPageSizes[] = {{888, 495}, {888, 551}, {888, 541}, {658, 581}, {898, 531}};
const QColor kWindowInk(0x65, 0xD9, 0xED);
const QColor kGaugeBar(0x18, 0xBF, 0x00);

// The pictures of the message list, in the order of MessageImage.
constexpr const char* kMessageImages[] = {"mess_new_normal", "mess_new_high", "mess_sun", "mess_new_restricted",
                                          "mess_read"};
constexpr int kStartupDelayMs = 250;
constexpr int kBackButtonPauseMs = 100;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

TfMain::TfMain(const std::filesystem::path& resourceLibrary, MainWindowSounds sounds, QWidget* parent)
    : TXForm(parent), sounds_(std::move(sounds)) {
  setObjectName(QStringLiteral("fMain"));
  setFixedSize(kWidth, kHeight);
  SetTitle(Text(std::string(kApplicationTitle)));
  QFont font(Look().uiFont);
  if (Look().modernFonts) {
    font.setPixelSize(12);
  } else {
    font.setPointSize(8);
  }
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, kWindowInk);
  setPalette(pal);
  LoadBackgroundFromLibrary("FORMBACKGROUND", resourceLibrary);
  SetBackgroundVisible(true);

  backButton_ = new TXUIBackButton(this);
  backButton_->setObjectName(QStringLiteral("BackButton"));
  backButton_->move(33, 58);
  backButton_->hide();
  for (int i = 0; i < 5; ++i) {
    auto* page = new TTransparentPanel(this);
    page->setObjectName(QStringLiteral("Page%1").arg(i));
    page->setGeometry(QRect(kPagePlace, kPageSizes[i]));
    page->hide();
    pages_[static_cast<std::size_t>(i)] = page;
  }
  BuildStartPage(resourceLibrary);
  BuildUpdatesPage();
  BuildMessagesPage();
  BuildOptionsPage();
  BuildProgressPage(resourceLibrary);
  ApplyMainWindowStyle();

  tmStartup_.setSingleShot(true);
  tmStartup_.setInterval(kStartupDelayMs);
  connect(&tmStartup_, &QTimer::timeout, this, [this] { StartupTick(); });
  // Key preview and the mouse's back button: the window sees them before the
  // control under the focus or the mouse.
  qApp->installEventFilter(this);
}

TfMain::~TfMain() {
  qApp->removeEventFilter(this);
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

void TfMain::Attach(ClientSession& session) {
  session_ = &session;
  wb_->SetFetcher(TWebBrowserX::TransportFetcher(session.web));
  WireControls();
}

void TfMain::WireControls() {
  ClientSession& s = *session_;
  backButton_->OnClick = [&s] { BackButtonClick(s); };
  for (TXUIButton* b : {btUpdates_, btAlerts_, btOptions_}) {
    connect(b, &QPushButton::clicked, this, [&s, b] { btUpdatesClick(s, b->property("tag").toInt()); });
  }
  connect(lvUpdates_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { UpdateItemChanged(item); });
  connect(lvUpdates_, &QTreeWidget::itemDoubleClicked, this, [this, &s](QTreeWidgetItem* item) {
    lvUpdatesDblClick(s, item ? std::optional<std::size_t>(lvUpdates_->indexOfTopLevelItem(item)) : std::nullopt);
  });
  connect(lvHistory_, &QTreeWidget::itemDoubleClicked, this, [this, &s](QTreeWidgetItem* item) {
    const int row = item ? lvHistory_->indexOfTopLevelItem(item) : -1;
    std::optional<HistoryRow> selected;
    if (row >= 0 && row < static_cast<int>(historyRows_.size())) selected = historyRows_[static_cast<std::size_t>(row)];
    lvHistoryDblClick(s, selected);
  });
  connect(btInstall_, &QPushButton::clicked, this, [&s] { InstallSelectedUpdates(s); });
  connect(btCancelUpdate_, &QPushButton::clicked, this, [&s] { btCancelUpdateClick(s); });

  connect(lvMess_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { MessageSelectionChanged(); });
  connect(btDelMessage_, &QPushButton::clicked, this, [&s] { btDelMessageClick(s); });
  connect(btMoreInfo_, &QPushButton::clicked, this, [&s] { btMoreInfoClick(s); });
  wb_->OnBeforeNavigate2 = [&s](const QString& address, bool& cancel) { cancel = wbBeforeNavigate2(s, Utf8(address)); };

  connect(btPlus_, &QPushButton::clicked, this, [this] { xeTime_->StepQuarterUp(); });
  connect(btMinus_, &QPushButton::clicked, this, [this] { xeTime_->StepQuarterDown(); });
  hlSaveOptions_->OnClick = [this, &s] { (void)hlSaveptionsClick(s, CurrentOptions()); };
  hlOnlineDoc_->OnClick = [&s] { hlOnlineDocClick(s); };
}

// --- events ---------------------------------------------------------------

void TfMain::showEvent(QShowEvent* event) {
  TXForm::showEvent(event);
  if (session_ && FormShow(*session_)) tmStartup_.start();
}

void TfMain::StartupTick() {
  if (!session_) return;
  (void)RunStartupTick(*session_);
}

bool TfMain::Owns(QObject* object) const {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget && (widget == this || isAncestorOf(widget));
}

bool TfMain::KeyPreview(QKeyEvent& key) {
  ClientSession& s = *session_;
  if (key.key() == Qt::Key_Back) {
    BrowserBackCommand(s);
    return true;
  }
  NavKey nav = NavKey::Other;
  if (key.key() == Qt::Key_Escape) nav = NavKey::Escape;
  if (key.key() == Qt::Key_Left) nav = NavKey::Left;
  return FormKeyDown(s, nav, key.modifiers().testFlag(Qt::AltModifier));
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  if (!session_ || !Owns(watched)) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPreview(static_cast<QKeyEvent&>(*event));
    case QEvent::ShortcutOverride: {
      // Escape must not be taken by a control's shortcut before the preview.
      auto& key = static_cast<QKeyEvent&>(*event);
      if (key.key() == Qt::Key_Escape) key.accept();
      return false;
    }
    case QEvent::KeyRelease: {
      auto& key = static_cast<QKeyEvent&>(*event);
      if (watched != lvMess_ || key.isAutoRepeat()) return false;
      NavKey nav = NavKey::Other;
      if (key.key() == Qt::Key_Delete) nav = NavKey::Delete;
      if (key.key() == Qt::Key_Insert) nav = NavKey::Insert;
      if (nav == NavKey::Other) return false;
      lvMessKeyUp(*session_, nav, key.modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto& mouse = static_cast<QMouseEvent&>(*event);
      if (mouse.button() != Qt::BackButton) return false;
      BrowserBackCommand(*session_);
      return true;
    }
    case QEvent::MouseButtonRelease:
      return static_cast<QMouseEvent&>(*event).button() == Qt::BackButton;
    default:
      return false;
  }
}

void TfMain::UpdateItemChanged(QTreeWidgetItem* item) {
  if (fillingLists_ || !session_ || !item) return;
  const int row = lvUpdates_->indexOfTopLevelItem(item);
  if (row < 0) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  if (static_cast<std::size_t>(row) < session_->updates.size() &&
      session_->updates[static_cast<std::size_t>(row)].selected == checked) {
    return;
  }
  SetUpdateChecked(*session_, static_cast<std::size_t>(row), checked);
}

void TfMain::MessageSelectionChanged() {
  if (fillingLists_ || !session_) return;
  const QList<QTreeWidgetItem*> selected = lvMess_->selectedItems();
  const int now = selected.isEmpty() ? -1 : lvMess_->indexOfTopLevelItem(selected.front());
  const int before = selectedMessageRow_;
  if (now == before) return;
  selectedMessageRow_ = now;
  if (before >= 0) lvMessSelectItem(*session_, static_cast<std::size_t>(before), false);
  if (now >= 0) lvMessSelectItem(*session_, static_cast<std::size_t>(now), true);
}

OptionsControls TfMain::CurrentOptions() const {
  OptionsControls c;
  c.checkUpdates = cbCheckUpdates_->Checked();
  c.checkMessages = cbCheckMessages_->Checked();
  c.download = cbDownload_->Checked();
  c.atStartup = rbStartup_->Checked();
  c.timeText = Utf8(xeTime_->text());
  c.notify = cbNotify_->Checked();
  c.highPriorityOnly = rbHighPrio_->Checked();
  c.onScreen = rbScreen_->Checked();
  c.emailText = Utf8(cobEmail_->currentText());
  return c;
}

// --- ClientUi ---------------------------------------------------------------

void TfMain::ShowMessageView(const std::string& address) { (void)wb_->Navigate(Text(address)); }

void TfMain::Beep() {
  if (sounds_.beep) {
    sounds_.beep();
  } else {
    QApplication::beep();
  }
}

void TfMain::ExclamationBeep() {
  if (sounds_.exclamationBeep) {
    sounds_.exclamationBeep();
  } else {
    QApplication::beep();
  }
}

void TfMain::PlaySound(const std::string& name) {
  if (sounds_.playSound) sounds_.playSound(name);
}

void TfMain::ShowStatus(const std::string& text) {
  // A carriage return in a status text breaks the line.
  QString shown = Text(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lbStatus_->setText(shown);
}

void TfMain::SetProgress(long long position, long long maximum) {
  pb_->SetLimits(0, maximum > 0 ? maximum : 100);
  pb_->SetProgress(position);
}

void TfMain::ShowMessageBox(const std::string& text) {
  TfMessDisplay box(sounds_.playSound, this);
  box.ShowMessageBox(Text(text));
}

void TfMain::SetWaitCursor(bool wait) {
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TfMain::Pump() { QCoreApplication::processEvents(); }

void TfMain::ShowUpdateRows(const std::vector<UpdateEntry>& rows) {
  fillingLists_ = true;
  lvUpdates_->clear();
  for (const UpdateEntry& row : rows) {
    auto* item = new QTreeWidgetItem(lvUpdates_, {Text(row.title), Text(row.releaseDateText)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.selected ? Qt::Checked : Qt::Unchecked);
  }
  fillingLists_ = false;
}

void TfMain::ShowHistoryRows(const std::vector<HistoryRow>& rows) {
  historyRows_ = rows;
  lvHistory_->clear();
  for (const HistoryRow& row : rows) {
    new QTreeWidgetItem(lvHistory_, {Text(row.title), Text(row.updateIdText), Text(row.dateText)});
  }
}

void TfMain::PaintMessageItem(QTreeWidgetItem& item, const MessageRow& row) const {
  const int image = row.imageIndex >= 0 && row.imageIndex < 5 ? row.imageIndex : 0;
  item.setIcon(0, QIcon(QPixmap::fromImage(WidgetArt(kMessageImages[image]))));
  QFont font = lvMess_->font();
  font.setBold(row.bold);
  item.setFont(0, font);
  item.setFont(1, font);
}

void TfMain::ShowMessageRows(const std::vector<MessageRow>& rows) {
  fillingLists_ = true;
  lvMess_->clear();
  for (const MessageRow& row : rows) {
    auto* item = new QTreeWidgetItem(lvMess_, {Text(row.dateText), Text(row.subject)});
    PaintMessageItem(*item, row);
  }
  selectedMessageRow_ = -1;
  fillingLists_ = false;
}

void TfMain::UpdateMessageRow(std::size_t index, const MessageRow& row) {
  QTreeWidgetItem* item = lvMess_->topLevelItem(static_cast<int>(index));
  if (!item) return;
  item->setText(0, Text(row.dateText));
  item->setText(1, Text(row.subject));
  PaintMessageItem(*item, row);
}

void TfMain::RemoveMessageRow(std::size_t index) {
  fillingLists_ = true;
  delete lvMess_->takeTopLevelItem(static_cast<int>(index));
  // The removed row was the selected one: no other row takes its place.
  lvMess_->clearSelection();
  lvMess_->setCurrentItem(nullptr);
  selectedMessageRow_ = -1;
  fillingLists_ = false;
}

void TfMain::SetCounter(Counter counter, int value) {
  TLabelX* label = counter == Counter::NewUpdates        ? lbNewUpdates2_
                   : counter == Counter::SelectedUpdates ? lbSelectedUpdates2_
                                                         : lbUpdateCount2_;
  label->setText(QString::number(value));
}

void TfMain::SetButtonEnabled(Button button, bool enabled) {
  QWidget* target = nullptr;
  switch (button) {
    case Button::Install: target = btInstall_; break;
    case Button::Updates: target = btUpdates_; break;
    case Button::Alerts: target = btAlerts_; break;
    case Button::Options: target = btOptions_; break;
    case Button::DelMessage: target = btDelMessage_; break;
    case Button::MoreInfo: target = btMoreInfo_; break;
  }
  if (target) target->setEnabled(enabled);
}

void TfMain::SetCancelButton(const std::string& caption, int tag) {
  btCancelUpdate_->setText(Text(caption));
  btCancelUpdate_->setProperty("tag", tag);
}

void TfMain::SetVersionLabel(const std::string& text) {
  lbVer_->setText(Text(text));
  lbVer_->adjustSize();
  lbVer_->show();
}

void TfMain::HidePage(int index) {
  if (index < 0 || index >= 5) return;
  TTransparentPanel* page = pages_[static_cast<std::size_t>(index)];
  page->hide();
  page->SetBackground(QImage(1, 1, QImage::Format_ARGB32));
}

void TfMain::ShowPage(int index) {
  if (index < 0 || index >= 5) return;
  // The page's controls are children of the window: the window's painting
  // shows through the panel, so no snapshot is needed.
  pages_[static_cast<std::size_t>(index)]->show();
}

void TfMain::ShowBackButton(const std::string& caption) {
  backButton_->SetCaption(Text(caption));
  backButton_->ShowFaded();
  if (isVisible()) PumpFor(kBackButtonPauseMs);
  QCoreApplication::processEvents();
}

void TfMain::HideBackButton() { backButton_->HideFaded(); }

void TfMain::SetOptionLinksVisible(bool visible) {
  if (!visible) {
    hlSaveOptions_->hide();
    hlOnlineDoc_->hide();
    return;
  }
  hlSaveOptions_->ShowFaded();
  hlOnlineDoc_->ShowFaded();
}

void TfMain::ClearFocus() {
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TfMain::ResetGauge() {
  pb_->SetForeColor(kGaugeBar);
  pb_->SetLimits(0, 100);
  pb_->SetProgress(0);
}

void TfMain::FadeOutGauge() { pb_->FadeOutBar(); }

void TfMain::SetWelcomeText(const std::string& text) { lbWelcome_->setText(Text(text)); }

void TfMain::ShowUpdateDetail(const std::string& title, const std::string& updateId, const std::string& link,
                              const std::string& description, const std::string& sizeLine) {
  if (!session_) return;
  ClientSession& s = *session_;
  TfDetail detail(s.places.tempFolder, lbWelcome_->font().family(),
                  [&s](std::string_view address) {
                    return s.services.shellOpen && s.services.shellOpen(std::string(address), "");
                  },
                  this);
  if (!detail.ShowUpdateDetail({title, updateId, link, description, sizeLine})) Beep();
}

void TfMain::ShowOptions(const OptionsControls& c) {
  cbCheckUpdates_->SetChecked(c.checkUpdates);
  cbCheckMessages_->SetChecked(c.checkMessages);
  cbDownload_->SetChecked(c.download);
  (c.atStartup ? rbStartup_ : rbTime_)->SetChecked(true);
  xeTime_->setText(Text(c.timeText));
  cbNotify_->SetChecked(c.notify);
  (c.highPriorityOnly ? rbHighPrio_ : rbAllPrio_)->SetChecked(true);
  (c.onScreen ? rbScreen_ : rbEmail_)->SetChecked(true);
  cobEmail_->setEditText(Text(c.emailText));
}

void TfMain::SetMailAccounts(const std::vector<std::string>& addresses) {
  const QString typed = cobEmail_->currentText();
  cobEmail_->clear();
  for (const std::string& address : addresses) cobEmail_->addItem(Text(address));
  cobEmail_->setEditText(typed);
}

void TfMain::SetEmailText(const std::string& text) { cobEmail_->setEditText(Text(text)); }

void TfMain::FocusEmailBox() { cobEmail_->setFocus(Qt::OtherFocusReason); }

void TfMain::RequestClose() { close(); }

void TfMain::RequestEnd() {
  close();
  // Delivered once the event loop runs, also when the end is asked for before.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace qvn::ui
