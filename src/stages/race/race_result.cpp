#include "stages/race/race_result.h"

#include <string>

#include "console/text/text_output.h"
#include "console/time/waits.h"
#include "console/tones.h"
#include "model/car_file.h"
#include "stages/race/takeover.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

constexpr double kTypingToneHz = 66;
constexpr double kTypingToneTicks = 0.2;

constexpr int kNotRecordedColour = 12;  // light red
constexpr int kReadoutColour = 10;

void carWon(Program& program, CarRecord& winner, CarRecord& loser, const RaceFinish& finish) {
  typeOut(program, kWinnerRow, kWinnerBaseColumn, winner.name + " WON");
  winner.won += 1;
  loser.lost += 1;
  showTakeover(program.console, finish.lead, finish.winnerPosition);
  const ProgramState& state = program.state;
  const RaceResult result{state.car1Number, state.car1, state.car2Number, state.car2, &winner == &state.car1};
  const ResultRecorded recorded =
      writeRaceResult(program.files, result, state.resultWriting, [] { sayOnStandardError(kWaitingToRecord); });
  if (recorded == ResultRecorded::carFileChanged) showNotRecorded(program.console);
}

}  // namespace

void typeOut(Program& program, int row, int baseColumn, std::string_view text) {
  Console& console = program.console;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    moveCursor(console, row, baseColumn + static_cast<int>(i));
    printText(console, text.substr(i - 1, 1));
    if (program.state.soundSwitch == 1) playTone(console, kTypingToneHz, kTypingToneTicks);
    pause(console, kTypingPauseCounts);
  }
}

void showNotRecorded(Console& console) {
  sayOnStandardError(std::string(kNotRecorded[0]) + " " + kNotRecorded[1]);
  setTextColour(console, kNotRecordedColour);
  for (int line = 0; line < 2; ++line) {
    printAt(console, kNotRecordedRow + line, kStatusColumn, std::string(kStatusWidth, ' '));
    printAt(console, kNotRecordedRow + line, kStatusColumn, kNotRecorded[line]);
  }
  setTextColour(console, kReadoutColour);
}

void car1Won(Program& program, const RaceFinish& finish) {
  ProgramState& state = program.state;
  carWon(program, state.car1, state.car2, finish);
}

void car2Won(Program& program, const RaceFinish& finish) {
  ProgramState& state = program.state;
  carWon(program, state.car2, state.car1, finish);
}

}  // namespace racetime
