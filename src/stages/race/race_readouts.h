#pragma once
// What the race screen shows while the race runs and when it has ended: the
// clock, the speeds approached, the distance bars, the cars at the finish,
// the end message, the tie line and the continue prompt. All in light green.

#include "model/car_record.h"
#include "model/race/race_state.h"
#include "program/program.h"

namespace racetime {

inline constexpr const char* kContinuePrompt = "PRESS ANY KEY TO CONTINUE       ";
inline constexpr const char* kTieLine = "ITS A DEAD TIE ! ";

// Row 16: "Clock ####.##" with the race clock; at the start of every pass.
void showClockLine(Console& console, const RaceState& race);

// Row 17: the speeds both cars approach; then car 1's bar (magenta) and car
// 2's bar (light magenta) from the start line to their positions. After every
// pass that does not end the race.
void showPassReadouts(Console& console, const RaceState& race);

// Once, after the last pass: each car as one car length at the head of its
// bar, and on row 18 which car ended the race and why.
void showFinishReadouts(Console& console, const RaceState& race, const CarRecord& car1, const CarRecord& car2);

// Row 14 of the takeover box, after a dead tie.
void showTieLine(Console& console);

// Row 15: the continue prompt, then the key wait.
void showContinuePrompt(Program& program);

}  // namespace racetime
