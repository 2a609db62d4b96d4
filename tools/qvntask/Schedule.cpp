#include "Schedule.h"

#include <cmath>

#include "support/Foundation.h"

namespace qvntask {

Schedule ReadSchedule(qvn::platform::Registry& registry) {
  namespace setting = qvn::setting;
  const qvn::TFoundation core = qvn::TFoundation::ForUpdateService(registry);
  Schedule s;
  s.enabled =
      core.ReadBool("", setting::kCheckUpdates, true) || core.ReadBool("", setting::kCheckMessages, true);
  s.interval = core.ReadInteger("", setting::kCheckInterval, setting::kIntervalAtStart);
  const qvn::TDateTime time = core.ReadTime("", setting::kCheckTime, setting::kCheckTimeDefault);
  const qvn::DateParts parts = qvn::DecodeDateTime(time);
  s.hour = parts.hour;
  s.minute = parts.minute;
  s.second = parts.second;
  return s;
}

std::time_t NextDailyRun(const Schedule& schedule, std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  for (int dayOffset = 0; dayOffset < 3; ++dayOffset) {
    std::tm due = local;
    due.tm_mday += dayOffset;
    due.tm_hour = schedule.hour;
    due.tm_min = schedule.minute;
    due.tm_sec = schedule.second;
    due.tm_isdst = -1;
    const std::time_t at = std::mktime(&due);
    if (at > now) return at;
  }
  return now + 24 * 60 * 60;
}

}  // namespace qvntask
