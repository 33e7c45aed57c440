#pragma once
// The race screen, laid out once per race: the curve table, the status
// window, the takeover box and the track with its scale and name plates.

#include "program/program.h"

namespace racetime {

inline constexpr const char* kStartPrompt = "PRESS ANY KEY TO START RACE";

// Draws the whole race screen, shows the start prompt and returns after a
// key. (The race itself sets the car length and both cars' last bands when
// it starts, from the same car scale and curves.)
void drawRaceSetup(Program& program);

// Draws the track's scale ticks, one car length (12 x the car scale) apart,
// and the two name plates. Leaves the text colour light green for the rest of
// the race.
void drawTrack(Program& program);

}  // namespace racetime
