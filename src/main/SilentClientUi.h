#pragma once
// The port for the background check: no window exists and every message is
// suppressed. It only remembers whether the end (or close) was requested.
#include "main/ClientUi.h"

namespace qvn {

class SilentClientUi final : public ClientUi {
 public:
  void ShowStatus(const std::string&) override {}
  void SetProgress(long long, long long) override {}
  void ShowMessageBox(const std::string&) override {}
  void PlaySound(const std::string&) override {}
  void SetWaitCursor(bool) override {}
  void Pump() override {}
  bool CancelRequested() override { return false; }
  void ClearCancelRequest() override {}
  void RequestCancel() override {}
  void ShowUpdateRows(const std::vector<UpdateEntry>&) override {}
  void ShowHistoryRows(const std::vector<HistoryRow>&) override {}
  void ShowMessageRows(const std::vector<MessageRow>&) override {}
  void SetCounter(Counter, int) override {}
  void SetButtonEnabled(Button, bool) override {}
  void SetCancelButton(const std::string&, int) override {}
  void SetVersionLabel(const std::string&) override {}
  void HidePage(int) override {}
  void ShowPage(int) override {}
  bool WindowVisible() override { return false; }
  void ShowBackButton(const std::string&) override {}
  void HideBackButton() override {}
  void SetOptionLinksVisible(bool) override {}
  void ExclamationBeep() override {}
  void Beep() override {}
  void ClearFocus() override {}
  void ResetGauge() override {}
  void FadeOutGauge() override {}
  void SetWelcomeText(const std::string&) override {}
  void ShowUpdateDetail(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
  void ShowMessageView(const std::string&) override {}
  void UpdateMessageRow(std::size_t, const MessageRow&) override {}
  void RemoveMessageRow(std::size_t) override {}
  void ShowOptions(const OptionsControls&) override {}
  void SetMailAccounts(const std::vector<std::string>&) override {}
  void SetEmailText(const std::string&) override {}
  void FocusEmailBox() override {}
  void RequestClose() override { endRequested_ = true; }
  void RequestEnd() override { endRequested_ = true; }

  bool EndRequested() const { return endRequested_; }

 private:
  bool endRequested_ = false;
};

}  // namespace qvn
