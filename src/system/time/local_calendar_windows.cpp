/*
 * Breaks a moment into local calendar fields through localtime_s, which takes the result first.
 */
#include "system/time/local_calendar.h"

namespace racetime {

std::tm localCalendarTime(std::time_t seconds) {
  std::tm local{};
  localtime_s(&local, &seconds);
  return local;
}

}  // namespace racetime
