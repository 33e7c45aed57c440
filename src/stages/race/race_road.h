#pragma once
// The race road: from the two loaded cars to the next restart.

#include "program/program.h"
#include "model/race/race_state.h"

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

// The passes from the start to the end of the race: the clock line, the band
// steps, the end of either car's data, the advances, the end of the scale and
// the pass readouts, paced by the console's pass interval. Starts the race
// clock; returns with the end reason set.
void runPasses(Program& program, RaceState& race);

// One pass at the race clock `raceClock`; false when it ended the race.
bool runPass(Program& program, RaceState& race, float raceClock);

}  // namespace racetime
