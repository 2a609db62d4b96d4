#pragma once
// A ClientUi for tests: records every call in order (as readable lines in
// `log`) and keeps the latest rows, counters and button states. It can be told
// to request cancel when a status text appears.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/ClientUi.h"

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
  std::optional<std::pair<std::string, std::string>> messagePage;  // title, text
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
  void Pump() override { ++pumps; }
  bool CancelRequested() override { return cancel; }
  void ClearCancelRequest() override {
    cancel = false;
    Log("ClearCancelRequest");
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
  void ShowPage(int index) override {
    pages.push_back(index);
    Log("ShowPage: " + std::to_string(index));
  }
  void ShowUpdateDetail(const std::string& title, const std::string& updateId,
                        const std::string& link, const std::string& description,
                        const std::string& sizeLine) override {
    details.push_back({title, updateId, link, description, sizeLine});
    Log("ShowUpdateDetail: " + title);
  }
  void ShowMessagePage(const std::string& title, const std::string& text) override {
    messagePage = std::make_pair(title, text);
    Log("ShowMessagePage: " + title);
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
