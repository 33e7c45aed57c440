#include "console/time/timer.h"

#include "console/console.h"
#include "console/platform.h"
#include "system/numbers.h"
#include "system/time/clock_tick.h"

namespace racetime {

std::int64_t clockTicksAt(Nanos timeOfDay) {
  return mulDivFloor(timeOfDay, kTickTimerHz, kTimerPeriodsPerTick * kNanosPerSecond);
}

float timerReadingAt(Nanos timeOfDay) { return static_cast<float>(clockTicksAt(timeOfDay)) * kTimerReadingStep; }

float readTimer(Console& console) { return timerReadingAt(console.platform.timeOfDay()); }

}  // namespace racetime
