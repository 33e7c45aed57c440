/*
 * Converts the platform's current time of day on each call, keeping no state.
 */
#include "console/time/timer.h"

#include "console/console.h"
#include "console/platform.h"
#include "system/time/clock_tick.h"

namespace racetime {

float readTimer(Console& console) { return timerReadingAt(console.platform.timeOfDay()); }

}  // namespace racetime
