#pragma once
// The race clock: seconds since the start, carried across midnight, and its
// reading at each pass of a race that keeps its pace.

#include <cstddef>
#include <vector>

#include "system/time/nanos.h"

namespace racetime {

// Seconds from `raceStart` to `reading`, both timer readings. A reading below
// the start was taken after midnight and counts on from the day's length, so
// a race that runs across midnight keeps its clock going.
float raceClockAt(float reading, float raceStart);

// The race clock of every pass of a race whose first pass runs at `start`
// (nanoseconds since midnight, the time of day at which the race clock
// starts) and each later one `interval` after the one before: pass n reads
// the timer at start + n x interval. Worked out once for all the passes a
// race can take, and shared by every race run at that pace.
struct PassClock {
  Nanos start = 0;
  Nanos interval = 0;
  float raceStart = 0;            // the timer's reading at the start
  std::vector<float> raceClocks;  // [n]: the race clock of pass n (0 = the first)
};

// The clock of the passes 0 to `passes` - 1 worked out ahead.
PassClock passClock(Nanos start, Nanos interval, int passes);

// The race clock of a pass beyond those worked out ahead, worked out on the
// spot.
float raceClockOfLatePass(const PassClock& clock, int pass);

// The race clock of pass `pass` (0 = the first); a pass beyond those worked
// out ahead is worked out on the spot. (Inline: a league reads it at every
// pass of every race.)
inline float raceClockOfPass(const PassClock& clock, int pass) {
  if (pass >= 0 && static_cast<std::size_t>(pass) < clock.raceClocks.size()) [[likely]]
    return clock.raceClocks[static_cast<std::size_t>(pass)];
  return raceClockOfLatePass(clock, pass);
}

}  // namespace racetime
