// qvntask [/R]: the scheduling helper. The client registers it to run at logon
// (the Run value and its autostart entry) and starts it with "/R" when the
// check runs daily.
//
// At logon (no argument) it reads the client's settings: with the automatic
// check switched off it ends; with CheckInterval 0 it starts "qvnus /C" once
// and ends; with CheckInterval 1 it stays and starts "qvnus /C" every day at
// CheckTime, as it does when started with "/R". The daily helper runs once per
// user: a second one ends at once. It re-reads the settings at every due time
// and ends when the daily check was switched off.
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "Schedule.h"
#include "platform/ProgramVersion.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "support/PathUtil.h"

QVN_PROGRAM_VERSION("KALVORN Zeitplanung", "qvntask");

namespace {

constexpr const char* kInstanceTitle = "KALVORN qvntask";
constexpr std::time_t kLongestNap = 30;  // seconds; the clock may jump (suspend, time changes)

bool StartBackgroundCheck() { return qvn::platform::ShellOpen(qvn::GetProgramFolder() + "qvnus", "/C"); }

bool DailyWanted(const qvntask::Schedule& s) { return s.enabled && s.interval == 1; }

// Waits until `due`, answering (and ignoring) requests of later helpers.
void WaitUntil(std::time_t due, qvn::platform::InstanceListener* listener) {
  for (std::time_t now = std::time(nullptr); now < due; now = std::time(nullptr)) {
    const int timeoutMs = static_cast<int>(std::min(due - now, kLongestNap) * 1000);
    pollfd watch{listener != nullptr ? listener->Fd() : -1, POLLIN, 0};
    if (::poll(&watch, 1, timeoutMs) > 0 && listener != nullptr) listener->HandlePending();
  }
}

int RunDaily(qvn::platform::Registry& registry) {
  const auto runtime = qvn::platform::RuntimeFolder(true);
  if (qvn::platform::BringOtherInstanceForward(kInstanceTitle, runtime)) return 0;  // one runs already
  const auto listener = qvn::platform::InstanceListener::Listen(kInstanceTitle, runtime, {});
  for (;;) {
    WaitUntil(qvntask::NextDailyRun(qvntask::ReadSchedule(registry), std::time(nullptr)), listener.get());
    if (!DailyWanted(qvntask::ReadSchedule(registry))) return 0;
    (void)StartBackgroundCheck();
  }
}

}  // namespace

int main(int argc, char** argv) {
  qvn::platform::Registry registry(qvn::platform::Registry::DefaultFolder());
  const bool daily = argc > 1 && (std::strcmp(argv[1], "/R") == 0 || std::strcmp(argv[1], "/r") == 0);
  if (daily) return RunDaily(registry);
  const qvntask::Schedule schedule = qvntask::ReadSchedule(registry);
  if (!schedule.enabled) return 0;
  if (schedule.interval == 1) return RunDaily(registry);
  return StartBackgroundCheck() ? 0 : 1;
}
