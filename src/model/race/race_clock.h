#pragma once
// The race clock: seconds since the start, carried across midnight.

namespace racetime {

// Seconds from `raceStart` to `reading`, both timer readings. A reading below
// the start was taken after midnight and counts on from the day's length, so
// a race that runs across midnight keeps its clock going.
float raceClockAt(float reading, float raceStart);

}  // namespace racetime
