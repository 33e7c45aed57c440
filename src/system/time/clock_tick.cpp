/*
 * Counts ticks in integers with one floored multiply-and-divide; the float reading is made from
 * that whole count.
 */
#include "system/time/clock_tick.h"

#include "system/numbers.h"

namespace racetime {

std::int64_t clockTicksAt(Nanos timeOfDay) {
  return mulDivFloor(timeOfDay, kTickTimerHz, kTimerPeriodsPerTick * kNanosPerSecond);
}

float timerReadingAt(Nanos timeOfDay) { return static_cast<float>(clockTicksAt(timeOfDay)) * kTimerReadingStep; }

}  // namespace racetime
