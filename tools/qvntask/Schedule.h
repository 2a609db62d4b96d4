#pragma once
// When the background check runs, as the user set it in the client's options.
#include <ctime>

#include "platform/Registry.h"

namespace qvntask {

struct Schedule {
  bool enabled = true;  // CheckUpdates or CheckMessages
  int interval = 0;     // CheckInterval: 0 at logon, 1 daily at the time below
  int hour = 12;        // CheckTime
  int minute = 0;
  int second = 0;
};

// Reads the client's settings (their defaults when missing).
Schedule ReadSchedule(qvn::platform::Registry& registry);

// The first moment after `now` (local time) at the schedule's time of day.
std::time_t NextDailyRun(const Schedule& schedule, std::time_t now);

}  // namespace qvntask
