#include "model/race/race_clock.h"

#include "system/time/clock_tick.h"  // the timer's reading
#include "system/time/nanos.h"       // the day the timer counts in

namespace racetime {

namespace {

// The time of day of pass `pass`, exact for any count of passes and any
// interval.
Nanos timeOfPass(const PassClock& clock, int pass) {
  __extension__ using Wide = __int128;
  const Wide time = static_cast<Wide>(clock.start) + static_cast<Wide>(pass) * clock.interval;
  return static_cast<Nanos>(time % kNanosPerDay);
}

float raceClockAtPass(const PassClock& clock, int pass) {
  return raceClockAt(timerReadingAt(timeOfPass(clock, pass)), clock.raceStart);
}

}  // namespace

float raceClockAt(float reading, float raceStart) {
  if (reading >= raceStart) return reading - raceStart;
  // The start as a (negative) time of the new day. For a start in the last
  // hours of the day the difference is exact in single precision, and the
  // small numbers that follow keep the clock as fine as before midnight.
  return reading - (raceStart - static_cast<float>(kSecondsPerDay));
}

PassClock passClock(Nanos start, Nanos interval, int passes) {
  PassClock clock;
  clock.start = start;
  clock.interval = interval;
  clock.raceStart = timerReadingAt(timeOfPass(clock, 0));
  clock.raceClocks.reserve(static_cast<std::size_t>(passes > 0 ? passes : 0));
  for (int pass = 0; pass < passes; ++pass) clock.raceClocks.push_back(raceClockAtPass(clock, pass));
  return clock;
}

float raceClockOfLatePass(const PassClock& clock, int pass) { return raceClockAtPass(clock, pass); }

}  // namespace racetime
