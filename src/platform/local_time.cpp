/*
 * Gives the local wall-clock time of a moment, taking the whole seconds from the calendar and the
 * rest from the clock itself.
 */
#include "platform/local_time.h"

#include <ctime>

#include "system/time/local_calendar.h"

namespace racetime {

Nanos localTimeOfDay(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  const std::tm local = localCalendarTime(seconds);
  // Measured from the same `seconds` the calendar gets, so the two parts add up: 12:30:05.25 is
  // 45005 seconds plus 250000000.
  const Nanos sinceSecond =
      std::chrono::duration_cast<std::chrono::nanoseconds>(moment - std::chrono::system_clock::from_time_t(seconds))
          .count();
  return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * kNanosPerSecond + sinceSecond;
}

}  // namespace racetime
