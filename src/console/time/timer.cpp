#include "console/time/timer.h"

#include "console/console.h"
#include "console/numbers.h"
#include "console/platform.h"
#include "console/time/clock_tick.h"

namespace racetime {

std::int64_t clockTicksAt(Nanos timeOfDay) {
  return mulDivFloor(timeOfDay, kTickTimerHz, kTimerPeriodsPerTick * kNanosPerSecond);
}

float readTimer(Console& console) {
  return static_cast<float>(clockTicksAt(console.platform.timeOfDay())) * kTimerReadingStep;
}

}  // namespace racetime
