#pragma once
// The result of a won race: the winner's line typed out, the takeover, one
// more win for the winner and one more loss for the loser, both records
// written back.

#include <string_view>

#include "program/program.h"
#include "model/race/race_state.h"

namespace racetime {

// The winner's line: row 14 from column 46, a character every 40 counts.
constexpr int kWinnerRow = 14;
constexpr int kWinnerBaseColumn = 45;
constexpr int kTypingPauseCounts = 40;

// Prints `text` one character at a time from column baseColumn + 1 of `row`,
// each with a 66 Hz tone of 0.2 clock ticks when the sound is on and a pause
// of 40 counts after it, so the line is seen appearing letter by letter.
void typeOut(Program& program, int row, int baseColumn, std::string_view text);

// Car 1 has won (car 2's position is less than car 1's): its name and " WON"
// typed out, the takeover shown, the counts raised and both records written
// back, car 1's first. A failure of the write-back is thrown after all of
// that has been shown, with the old file kept as it was.
void car1Won(Program& program, const RaceState& race);
// The same with the roles of the cars swapped; car 1's record is still
// written first.
void car2Won(Program& program, const RaceState& race);

}  // namespace racetime
