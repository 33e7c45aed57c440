#pragma once
// The result of a won race: the winner's line typed out, the takeover, one
// more win for the winner and one more loss for the loser, both records
// written back.

#include <string_view>

#include "model/race/one_race.h"
#include "program/program.h"

namespace racetime {

// The winner's line: row 14 from column 46, a character every 40 counts.
constexpr int kWinnerRow = 14;
constexpr int kWinnerBaseColumn = 45;
constexpr int kTypingPauseCounts = 40;

// Prints `text` one character at a time from column baseColumn + 1 of `row`,
// each with a 66 Hz tone of 0.2 clock ticks when the sound is on and a pause
// of 40 counts after it, so the line is seen appearing letter by letter.
void typeOut(Program& program, int row, int baseColumn, std::string_view text);

// Said on standard error when another program is writing the car file as a
// result is to be written; the result waits for it.
inline constexpr const char* kWaitingToRecord =
    "CARS.REF is being changed by another program; the result is written as soon as it is done";

// When the cars that raced are no longer in their records, in two lines of
// the status window (rows 17 and 18, in place of the speeds and the end
// message) and as one line on standard error.
inline constexpr const char* kNotRecorded[2] = {"the car file changed during the race;",
                                                "this result was not recorded"};
constexpr int kNotRecordedRow = 17;
constexpr int kStatusColumn = 5;
constexpr int kStatusWidth = 39;  // columns 5 to 43, inside the status window's frame

void showNotRecorded(Console& console);

// In the window, when the wait for another program's lock has lasted
// kLockNoticeDelay (console/lock_wait.h): two lines on the same rows, in the
// same colour, until the result is written.
inline constexpr const char* kWaitingNotice[2] = {"waiting for another program to finish", "changing the car file"};

// Said on standard error when the window is closed, or a signal ends the
// program, while the result waits for another program's lock.
inline constexpr const char* kEndedWhileWaiting =
    "ended while waiting for another program to finish changing CARS.REF; this result was not recorded";

// Car 1 has won (car 2's position is less than car 1's): its name and " WON"
// typed out, the takeover of the finish shown, the counts raised and both
// records written back, car 1's first, to the cars that raced: when the file
// no longer holds them there, nothing is written and showNotRecorded says
// so. A failure of the write-back is thrown after all of that has been
// shown, with a replaced file kept as it was.
void car1Won(Program& program, const RaceFinish& finish);
// The same with the roles of the cars swapped; car 1's record is still
// written first.
void car2Won(Program& program, const RaceFinish& finish);

}  // namespace racetime
