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
  void ShowUpdateRows(const std::vector<UpdateEntry>&) override {}
  void ShowHistoryRows(const std::vector<HistoryRow>&) override {}
  void ShowMessageRows(const std::vector<MessageRow>&) override {}
  void SetCounter(Counter, int) override {}
  void SetButtonEnabled(Button, bool) override {}
  void SetCancelButton(const std::string&, int) override {}
  void SetVersionLabel(const std::string&) override {}
  void ShowPage(int) override {}
  void ShowUpdateDetail(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
  void ShowMessagePage(const std::string&, const std::string&) override {}
  void RequestClose() override { endRequested_ = true; }
  void RequestEnd() override { endRequested_ = true; }

  bool EndRequested() const { return endRequested_; }

 private:
  bool endRequested_ = false;
};

}  // namespace qvn
