/*
 * Breaks a moment into local calendar fields through the reentrant localtime_r.
 */
#include "system/time/local_calendar.h"

namespace racetime {

std::tm localCalendarTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace racetime
