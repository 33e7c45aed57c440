#include "model/race/race_clock.h"

#include "console/time/nanos.h"  // the day the timer counts in

namespace racetime {

float raceClockAt(float reading, float raceStart) {
  if (reading >= raceStart) return reading - raceStart;
  // The start as a (negative) time of the new day. For a start in the last
  // hours of the day the difference is exact in single precision, and the
  // small numbers that follow keep the clock as fine as before midnight.
  return reading - (raceStart - static_cast<float>(kSecondsPerDay));
}

}  // namespace racetime
