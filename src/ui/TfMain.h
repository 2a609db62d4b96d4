#pragma once
// The main window: five pages on one spot (start, updates, messages, options,
// progress), the back button above them and the skinned frame. It carries
// out what the core asks through ClientUi and hands every click, key and
// selection to the core's operations; it decides nothing itself.
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "main/ClientUi.h"
#include "ui/widgets/TXForm.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace qvn {
class ClientSession;
}

namespace qvn::ui {

class TChecker;
class TGaugeX;
class TLabelX;
class TTransparentPanel;
class TWebBrowserX;
class TXEdit;
class TXUIBackButton;
class TXUIButton;
class TXUIHotLabel;

// What the window hands to the system: sounds of the resource library and
// the two beeps. Unset members fall back to the toolkit's beep (sounds: silence).
struct MainWindowSounds {
  std::function<void(std::string_view name)> playSound;
  std::function<void()> beep;
  std::function<void()> exclamationBeep;
};

class TfMain : public TXForm, public ClientUi {
  Q_OBJECT
 public:
  // resourceLibrary: the library file with the window's pictures. A missing
  // library or picture is a resource error (std::runtime_error).
  TfMain(const std::filesystem::path& resourceLibrary, MainWindowSounds sounds, QWidget* parent = nullptr);
  ~TfMain() override;

  // The session whose operations the controls start; set once, before the
  // set-up runs (the session is built on this window as its ClientUi).
  void Attach(ClientSession& session);

  // ClientUi.
  void ShowMessageView(const std::string& address) override;
  void Beep() override;
  void ShowStatus(const std::string& text) override;
  void SetProgress(long long position, long long maximum) override;
  void ShowMessageBox(const std::string& text) override;
  void PlaySound(const std::string& name) override;
  void SetWaitCursor(bool wait) override;
  void Pump() override;
  bool CancelRequested() override { return cancelRequested_; }
  void ClearCancelRequest() override { cancelRequested_ = false; }
  void RequestCancel() override { cancelRequested_ = true; }
  void ShowUpdateRows(const std::vector<UpdateEntry>& rows) override;
  void ShowHistoryRows(const std::vector<HistoryRow>& rows) override;
  void ShowMessageRows(const std::vector<MessageRow>& rows) override;
  void SetCounter(Counter counter, int value) override;
  void SetButtonEnabled(Button button, bool enabled) override;
  void SetCancelButton(const std::string& caption, int tag) override;
  void SetVersionLabel(const std::string& text) override;
  void HidePage(int index) override;
  void ShowPage(int index) override;
  bool WindowVisible() override { return isVisible(); }
  void ShowBackButton(const std::string& caption) override;
  void HideBackButton() override;
  void SetOptionLinksVisible(bool visible) override;
  void ExclamationBeep() override;
  void ClearFocus() override;
  void ResetGauge() override;
  void FadeOutGauge() override;
  void SetWelcomeText(const std::string& text) override;
  void ShowUpdateDetail(const std::string& title, const std::string& updateId, const std::string& link,
                        const std::string& description, const std::string& sizeLine) override;
  void UpdateMessageRow(std::size_t index, const MessageRow& row) override;
  void RemoveMessageRow(std::size_t index) override;
  void ShowOptions(const OptionsControls& controls) override;
  void SetMailAccounts(const std::vector<std::string>& addresses) override;
  void SetEmailText(const std::string& text) override;
  void FocusEmailBox() override;
  void RequestClose() override;
  void RequestEnd() override;

  // The options controls as the user left them.
  OptionsControls CurrentOptions() const;
  // The page panels, Page0 ... Page4.
  TTransparentPanel* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
  QTimer& StartupTimer() { return tmStartup_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Page construction (TfMainPages.cpp).
  void BuildStartPage(const std::filesystem::path& library);
  void BuildUpdatesPage();
  void BuildMessagesPage();
  void BuildOptionsPage();
  void BuildProgressPage(const std::filesystem::path& library);
  QTreeWidget* MakeList(QWidget* page, const char* name, QRect place, const std::vector<std::pair<QString, int>>& columns);

  void WireControls();
  void StartupTick();
  void UpdateItemChanged(QTreeWidgetItem* item);
  void MessageSelectionChanged();
  bool KeyPreview(QKeyEvent& key);
  bool Owns(QObject* object) const;
  void PaintMessageItem(QTreeWidgetItem& item, const MessageRow& row) const;

  MainWindowSounds sounds_;
  ClientSession* session_ = nullptr;
  QTimer tmStartup_;
  bool cancelRequested_ = false;
  bool waitCursor_ = false;
  bool fillingLists_ = false;
  int selectedMessageRow_ = -1;
  std::vector<HistoryRow> historyRows_;

  TXUIBackButton* backButton_ = nullptr;
  std::array<TTransparentPanel*, 5> pages_{};
  // Page0
  TLabelX* lbWelcome_ = nullptr;
  TLabelX* lbVer_ = nullptr;
  TXUIButton* btUpdates_ = nullptr;
  TXUIButton* btAlerts_ = nullptr;
  TXUIButton* btOptions_ = nullptr;
  // Page1
  QTreeWidget* lvUpdates_ = nullptr;
  QTreeWidget* lvHistory_ = nullptr;
  TLabelX* lbNewUpdates2_ = nullptr;
  TLabelX* lbSelectedUpdates2_ = nullptr;
  TLabelX* lbUpdateCount2_ = nullptr;
  TXUIButton* btInstall_ = nullptr;
  // Page2
  QTreeWidget* lvMess_ = nullptr;
  TWebBrowserX* wb_ = nullptr;
  TXUIButton* btDelMessage_ = nullptr;
  TXUIButton* btMoreInfo_ = nullptr;
  // Page3
  TChecker* cbCheckUpdates_ = nullptr;
  TChecker* cbCheckMessages_ = nullptr;
  TChecker* cbDownload_ = nullptr;
  TChecker* rbStartup_ = nullptr;
  TChecker* rbTime_ = nullptr;
  TXEdit* xeTime_ = nullptr;
  TXUIButton* btPlus_ = nullptr;
  TXUIButton* btMinus_ = nullptr;
  TChecker* cbNotify_ = nullptr;
  TChecker* rbScreen_ = nullptr;
  TChecker* rbEmail_ = nullptr;
  QComboBox* cobEmail_ = nullptr;
  TChecker* rbHighPrio_ = nullptr;
  TChecker* rbAllPrio_ = nullptr;
  TXUIHotLabel* hlSaveOptions_ = nullptr;
  TXUIHotLabel* hlOnlineDoc_ = nullptr;
  // Page4
  TLabelX* lbStatus_ = nullptr;
  TGaugeX* pb_ = nullptr;
  TXUIButton* btCancelUpdate_ = nullptr;
};

}  // namespace qvn::ui
