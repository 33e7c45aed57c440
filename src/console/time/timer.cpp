#include "console/time/timer.h"

#include "console/console.h"
#include "console/numbers.h"
#include "console/sound/sound.h"
#include "console/platform.h"

namespace racetime {

std::int64_t clockTicksAt(Nanos timeOfDay) {
  return mulDivFloor(timeOfDay, kTickTimerHz, kTimerPeriodsPerTick * kNanosPerSecond);
}

float timerReadingAt(Nanos timeOfDay) { return static_cast<float>(clockTicksAt(timeOfDay)) * kSecondsPerTick; }

float readTimer(Console& console) { return timerReadingAt(console.platform.timeOfDay()); }

}  // namespace racetime
