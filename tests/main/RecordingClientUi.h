#pragma once
// A ClientUi for tests: records every call in order (as readable lines in
// `log`) and keeps the latest rows, counters and button states. It can be told
// to request cancel when a status text appears, and runs a hook on each Pump().
#include <array>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/ClientUi.h"
#include "base/TextCodec.h"

namespace qvn::test {

class RecordingClientUi : public ClientUi {
 public:
  // Every call, e.g. "ShowStatus: Update wird vorbereitet...", "ShowPage: 4".
  std::vector<std::string> log;
  std::vector<std::string> statuses;
  std::vector<std::string> messageBoxes;
  std::vector<std::string> sounds;
  std::vector<int> pages;
  std::vector<std::string> versionLabels;
  std::vector<std::pair<long long, long long>> progress;
  std::vector<UpdateEntry> updateRows;
  std::vector<HistoryRow> historyRows;
  std::vector<MessageRow> messageRows;
  std::map<Counter, int> counters;
  std::map<Button, bool> buttons;
  std::pair<std::string, int> cancelButton{"", 0};
  // Title and text of the last message page shown (read back from its file);
  // reset when the view shows anything else.
  std::optional<std::pair<std::string, std::string>> messagePage;
  std::vector<std::string> messageViews;  // every address the view was sent to
  std::vector<std::string> backButtons;   // captions the back button was shown with
  bool backButtonVisible = false;
  std::vector<bool> optionLinks;          // SetOptionLinksVisible calls
  std::array<bool, 5> pageVisible{};
  bool windowVisible = false;
  int beeps = 0;
  int exclamationBeeps = 0;
  int focusClears = 0;
  int gaugeResets = 0;
  int gaugeFades = 0;
  std::vector<std::string> welcomeTexts;
  std::vector<std::string> mailAccounts;
  std::vector<std::pair<std::size_t, MessageRow>> updatedMessageRows;
  std::vector<std::size_t> removedMessageRows;
  std::vector<OptionsControls> optionsShown;
  std::vector<std::string> emailTexts;
  int emailFocus = 0;
  // Runs inside Pump(): what the user does while an operation lets the window work.
  std::function<void()> onPump;
  struct Detail {
    std::string title, updateId, link, description, sizeLine;
  };
  std::vector<Detail> details;
  int pumps = 0;
  bool waitCursor = false;
  int waitCursorShown = 0;
  bool closeRequested = false;
  bool endRequested = false;

  // Cancel scripting.
  bool cancel = false;
  std::optional<std::string> cancelOnStatus;   // cancel when a status starts with this

  void ShowStatus(const std::string& text) override {
    statuses.push_back(text);
    Log("ShowStatus: " + text);
    if (cancelOnStatus && text.rfind(*cancelOnStatus, 0) == 0) cancel = true;
  }
  void SetProgress(long long position, long long maximum) override {
    progress.emplace_back(position, maximum);
    Log("SetProgress: " + std::to_string(position) + "/" + std::to_string(maximum));
  }
  void ShowMessageBox(const std::string& text) override {
    messageBoxes.push_back(text);
    Log("ShowMessageBox: " + text);
  }
  void PlaySound(const std::string& name) override {
    sounds.push_back(name);
    Log("PlaySound: " + name);
  }
  void SetWaitCursor(bool wait) override {
    waitCursor = wait;
    if (wait) ++waitCursorShown;
    Log(std::string("SetWaitCursor: ") + (wait ? "1" : "0"));
  }
  void Pump() override {
    ++pumps;
    if (onPump) {
      auto hook = onPump;  // the hook may clear or replace itself
      hook();
    }
  }
  bool CancelRequested() override { return cancel; }
  void ClearCancelRequest() override {
    cancel = false;
    Log("ClearCancelRequest");
  }
  void RequestCancel() override {
    cancel = true;
    Log("RequestCancel");
  }
  void ShowUpdateRows(const std::vector<UpdateEntry>& rows) override {
    updateRows = rows;
    Log("ShowUpdateRows: " + std::to_string(rows.size()));
  }
  void ShowHistoryRows(const std::vector<HistoryRow>& rows) override {
    historyRows = rows;
    Log("ShowHistoryRows: " + std::to_string(rows.size()));
  }
  void ShowMessageRows(const std::vector<MessageRow>& rows) override {
    messageRows = rows;
    Log("ShowMessageRows: " + std::to_string(rows.size()));
  }
  void SetCounter(Counter counter, int value) override {
    counters[counter] = value;
    Log("SetCounter: " + std::to_string(static_cast<int>(counter)) + "=" + std::to_string(value));
  }
  void SetButtonEnabled(Button button, bool enabled) override {
    buttons[button] = enabled;
    Log("SetButtonEnabled: " + std::to_string(static_cast<int>(button)) + "=" + (enabled ? "1" : "0"));
  }
  void SetCancelButton(const std::string& caption, int tag) override {
    cancelButton = {caption, tag};
    Log("SetCancelButton: " + caption + "/" + std::to_string(tag));
  }
  void SetVersionLabel(const std::string& text) override {
    versionLabels.push_back(text);
    Log("SetVersionLabel: " + text);
  }
  void HidePage(int index) override {
    pageVisible[static_cast<std::size_t>(index)] = false;
    Log("HidePage: " + std::to_string(index));
  }
  void ShowPage(int index) override {
    pages.push_back(index);
    pageVisible[static_cast<std::size_t>(index)] = true;
    Log("ShowPage: " + std::to_string(index));
  }
  bool WindowVisible() override { return windowVisible; }
  void ShowBackButton(const std::string& caption) override {
    backButtons.push_back(caption);
    backButtonVisible = true;
    Log("ShowBackButton: " + caption);
  }
  void HideBackButton() override {
    backButtonVisible = false;
    Log("HideBackButton");
  }
  void SetOptionLinksVisible(bool visible) override {
    optionLinks.push_back(visible);
    Log(std::string("SetOptionLinksVisible: ") + (visible ? "1" : "0"));
  }
  void ExclamationBeep() override {
    ++exclamationBeeps;
    Log("ExclamationBeep");
  }
  void Beep() override {
    ++beeps;
    Log("Beep");
  }
  void ClearFocus() override {
    ++focusClears;
    Log("ClearFocus");
  }
  void ResetGauge() override {
    ++gaugeResets;
    Log("ResetGauge");
  }
  void FadeOutGauge() override {
    ++gaugeFades;
    Log("FadeOutGauge");
  }
  void SetWelcomeText(const std::string& text) override {
    welcomeTexts.push_back(text);
    Log("SetWelcomeText: " + text);
  }
  void ShowMessageView(const std::string& address) override {
    messageViews.push_back(address);
    messagePage.reset();
    std::ifstream in(address, std::ios::binary);
    if (in) {
      const std::string bytes = Cp1252ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
      // Lines 3 ("<b>" + title + "</b><hr ...>") and 4 (the text), CR LF ended.
      std::vector<std::string> lines;
      for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end == std::string::npos ? bytes.size() : end + 2;
      }
      if (lines.size() >= 5 && lines[2].rfind("<b>", 0) == 0) {
        const std::size_t close = lines[2].find("</b>");
        messagePage = std::make_pair(lines[2].substr(3, close - 3), lines[3]);
      }
    }
    Log("ShowMessageView: " + address);
  }
  void UpdateMessageRow(std::size_t index, const MessageRow& row) override {
    updatedMessageRows.emplace_back(index, row);
    if (index < messageRows.size()) messageRows[index] = row;
    Log("UpdateMessageRow: " + std::to_string(index));
  }
  void RemoveMessageRow(std::size_t index) override {
    removedMessageRows.push_back(index);
    if (index < messageRows.size()) messageRows.erase(messageRows.begin() + static_cast<std::ptrdiff_t>(index));
    Log("RemoveMessageRow: " + std::to_string(index));
  }
  void ShowOptions(const OptionsControls& controls) override {
    optionsShown.push_back(controls);
    Log("ShowOptions");
  }
  void SetMailAccounts(const std::vector<std::string>& addresses) override {
    mailAccounts = addresses;
    Log("SetMailAccounts: " + std::to_string(addresses.size()));
  }
  void SetEmailText(const std::string& text) override {
    emailTexts.push_back(text);
    Log("SetEmailText: " + text);
  }
  void FocusEmailBox() override {
    ++emailFocus;
    Log("FocusEmailBox");
  }
  void ShowUpdateDetail(const std::string& title, const std::string& updateId,
                        const std::string& link, const std::string& description,
                        const std::string& sizeLine) override {
    details.push_back({title, updateId, link, description, sizeLine});
    Log("ShowUpdateDetail: " + title);
  }
  void RequestClose() override {
    closeRequested = true;
    Log("RequestClose");
  }
  void RequestEnd() override {
    endRequested = true;
    Log("RequestEnd");
  }

  // The counter's value, or -1 when it was never set.
  int CounterValue(Counter counter) const {
    auto it = counters.find(counter);
    return it == counters.end() ? -1 : it->second;
  }
  // The button's state, or nullopt when it was never set.
  std::optional<bool> ButtonState(Button button) const {
    auto it = buttons.find(button);
    if (it == buttons.end()) return std::nullopt;
    return it->second;
  }

 private:
  void Log(std::string line) { log.push_back(std::move(line)); }
};

}  // namespace qvn::test
