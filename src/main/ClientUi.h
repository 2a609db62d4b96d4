#pragma once
// The one port between the client core and its windows. The core owns every
// piece of state (rows, counters, flags) and decides every text; a ClientUi
// only shows what it is handed and reports the user's cancel request. The Qt
// main window implements it; the background check uses SilentClientUi; tests
// use a recording implementation.
//
// All texts are UTF-8, exactly as the user is to read them.
#include <cstddef>
#include <string>
#include <vector>

#include "messages/MessageViewPort.h"
#include "messages/OptionsModel.h"

namespace qvn {

// One available update: one row of the update list, with its check mark.
struct UpdateEntry {
  bool selected = true;         // the row's check box
  std::string title;            // "KALVORN® " + the update's title
  std::string releaseDateText;  // publication date in the short date format
  std::string applicationId;    // with braces
  std::string updateId;         // 8 characters
  std::string description;
  std::string link;
  std::string sizeText;         // download size, e.g. "1,50 KB"
  friend bool operator==(const UpdateEntry&, const UpdateEntry&) = default;
};

// One row of the installation history list.
struct HistoryRow {
  std::string title;        // history field 2
  std::string updateIdText; // "#" + update ID
  std::string dateText;     // installation date as recorded
  std::string logKey;       // application ID + "/" + update ID: the row's log file
  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// Images of the message list, in the order of the window's image list.
enum class MessageImage : int {
  NewNormal = 0,   // closed envelope
  NewHigh = 1,     // warning triangle
  Sun = 2,         // chosen by no rule
  NewRestricted = 3, // padlock
  Read = 4,        // open envelope
};

// One row of the message list.
struct MessageRow {
  std::string dateText;    // column "Datum": short date
  std::string subject;     // column "Betreff"
  std::string identifier;  // message identifier (not shown)
  std::string url;         // further information (not shown)
  int imageIndex = 0;      // MessageImage
  bool bold = true;        // every row that is not read is drawn bold
  friend bool operator==(const MessageRow&, const MessageRow&) = default;
};

// The number labels of the updates page.
enum class Counter {
  NewUpdates,       // lbNewUpdates2 ("Verfügbare Updates:")
  SelectedUpdates,  // lbSelectedUpdates2 ("Ausgewählte Updates:")
  InstalledUpdates, // lbUpdateCount2 ("Installierte Updates:")
};

// Buttons whose enabled state the core decides.
enum class Button {
  Install,   // btInstall
  Updates,   // btUpdates (page 1)
  Alerts,    // btAlerts (page 2)
  Options,   // btOptions (page 3)
  DelMessage,  // btDelMessage ("Nachricht löschen")
  MoreInfo,    // btMoreInfo ("Mehr Info ...")
};

// Pages of the main window.
enum Page : int { kPageStart = 0, kPageUpdates = 1, kPageMessages = 2, kPageOptions = 3, kPageProgress = 4 };

// The message view's two calls (ShowMessageView, Beep) come from MessageViewPort,
// so that the message page can be shown by code that knows no session.
class ClientUi : public MessageViewPort {
 public:
  ~ClientUi() override = default;

  // Progress page: the status label (the core appends "..." where wanted)
  // and the gauge.
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void SetProgress(long long position, long long maximum) = 0;
  // The one dialog that tells the user something; plays "WAVE_NOTIFY" and
  // returns once the user pressed "OK".
  virtual void ShowMessageBox(const std::string& text) = 0;
  // A sound of the resource library ("WAVE_STARTUP", "WAVE_SELECT", "WAVE_NOTIFY").
  virtual void PlaySound(const std::string& name) = 0;
  virtual void SetWaitCursor(bool wait) = 0;
  // Lets the window process pending events (repaint, the cancel button).
  virtual void Pump() = 0;

  // The cancel request of the progress page: set through RequestCancel when a
  // click of btCancelUpdate means cancel, polled by long operations, cleared
  // by the core when an operation starts.
  virtual bool CancelRequested() = 0;
  virtual void ClearCancelRequest() = 0;
  // Sets the cancel request (the core's decision on a click of btCancelUpdate).
  virtual void RequestCancel() = 0;

  // List rows, each call replacing the whole list.
  virtual void ShowUpdateRows(const std::vector<UpdateEntry>& rows) = 0;
  virtual void ShowHistoryRows(const std::vector<HistoryRow>& rows) = 0;
  virtual void ShowMessageRows(const std::vector<MessageRow>& rows) = 0;

  virtual void SetCounter(Counter counter, int value) = 0;
  virtual void SetButtonEnabled(Button button, bool enabled) = 0;
  // The progress page's button: caption and tag (0 cancels, 1 returns to the start page).
  virtual void SetCancelButton(const std::string& caption, int tag) = 0;
  // The start page's version label lbVer: shows the text and makes the label visible.
  virtual void SetVersionLabel(const std::string& text) = 0;

  // Page switch. The core's ShowPage (main/Navigation.h) decides what is
  // loaded, heard and shown; the window only carries out these steps.
  // Hides the page and drops its background snapshot.
  virtual void HidePage(int index) = 0;
  // Takes the background snapshot under the page and makes it visible.
  virtual void ShowPage(int index) = 0;
  // Whether the main window is on the screen (a hidden start is not).
  virtual bool WindowVisible() = 0;
  // The back button: set the caption and fade it in; while the window is
  // visible pause 100 ms (pumping), then pump once.
  virtual void ShowBackButton(const std::string& caption) = 0;
  // Fades the back button out and hides it.
  virtual void HideBackButton() = 0;
  // The options page's two hot links: false hides both at once; true fades in
  // "Einstellungen speichern", then "Online-Dokumentation".
  virtual void SetOptionLinksVisible(bool visible) = 0;
  // The system's exclamation beep (page switch without installed products).
  virtual void ExclamationBeep() = 0;
  // No control keeps the keyboard focus.
  virtual void ClearFocus() = 0;

  // The progress page's gauge: back to its design bar colour, progress 0 of
  // 100 / the finishing animation after a successful installation.
  virtual void ResetGauge() = 0;
  virtual void FadeOutGauge() = 0;

  // The start page's welcome text (replaced when no products are installed).
  virtual void SetWelcomeText(const std::string& text) = 0;

  virtual void ShowUpdateDetail(const std::string& title, const std::string& updateId,
                                const std::string& link, const std::string& description,
                                const std::string& sizeLine) = 0;

  // Messages page: redraw one row (image, bold) / remove one row, each
  // without touching the other rows or the selection of another row.
  virtual void UpdateMessageRow(std::size_t index, const MessageRow& row) = 0;
  virtual void RemoveMessageRow(std::size_t index) = 0;

  // Options page: all controls at once; the choices of the e-mail box (the
  // mail account list); the e-mail box's text; the focus into the e-mail box.
  virtual void ShowOptions(const OptionsControls& controls) = 0;
  virtual void SetMailAccounts(const std::vector<std::string>& addresses) = 0;
  virtual void SetEmailText(const std::string& text) = 0;
  virtual void FocusEmailBox() = 0;

  // Close the main window (ends the program) / request the end of the application.
  virtual void RequestClose() = 0;
  virtual void RequestEnd() = 0;
};

}  // namespace qvn
