#pragma once
// The race screen, laid out once per race: the curve table, the status
// window, the takeover box and the track with its scale and name plates.

#include "program/program.h"
#include "model/race/race_state.h"

namespace racetime {

inline constexpr const char* kStartPrompt = "PRESS ANY KEY TO START RACE";

// Draws the whole race screen, sets the car length and both cars' last bands,
// shows the start prompt and returns after a key.
void drawRaceSetup(Program& program, RaceState& race);

// Sets the car length from the car scale and draws the track's scale ticks,
// one car length apart, and the two name plates. Leaves the text colour light
// green for the rest of the race.
void drawTrack(Program& program, RaceState& race);

}  // namespace racetime
