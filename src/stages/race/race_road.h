#pragma once
// The race road: from the two loaded cars to the next restart.

#include "model/race/one_race.h"
#include "program/program.h"

namespace racetime {

// Closes the car file, shows the curve chart, lays out the race screen, runs
// the race of car1 and car2, shows how it ended and who won (writing a win
// back to the car file), waits for the continue key and restarts.
Stage runRace(Program& program);

// The countdown before the start, with the sound on only: 400 Hz for 7 ticks,
// a pause of 550 counts, 400 Hz for 7 ticks, the same pause, 1500 Hz for 10
// ticks. The tones play on in the background; it returns as soon as the last
// one is queued.
void countDown(Program& program);

// The race from now, when its clock starts, to its last pass, by the race's
// rules (the same race the league runs), with the clock line at every pass
// and the speeds and bars after every pass that goes on, paced by the
// console's pass interval: pass n is run, and the timer read for its race
// clock, n intervals after the first (at once when that moment has passed).
RaceFinish runPasses(Program& program);

}  // namespace racetime
