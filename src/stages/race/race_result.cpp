#include "stages/race/race_result.h"

#include "console/console.h"

#include <string>

#include "model/car_file.h"
#include "console/sound/sound.h"
#include "stages/race/takeover.h"
#include "console/tones.h"
#include "console/text/text_output.h"
#include "console/time/waits.h"

namespace racetime {

namespace {

constexpr double kTypingToneHz = 66;
constexpr double kTypingToneTicks = 0.2;

void carWon(Program& program, CarRecord& winner, const CarRun& winnerRun, CarRecord& loser, const CarRun& loserRun) {
  typeOut(program, kWinnerRow, kWinnerBaseColumn, winner.name + " WON");
  const float lead = winnerRun.position - loserRun.position;
  const float winnerPosition = winnerRun.position;
  winner.won += 1;
  loser.lost += 1;
  showTakeover(program.console, lead, winnerPosition);
  const ProgramState& state = program.state;
  writeRaceResult(program.console.files, state.car1Number, state.car1, state.car2Number, state.car2);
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

void car1Won(Program& program, const RaceState& race) {
  ProgramState& state = program.state;
  carWon(program, state.car1, race.car1, state.car2, race.car2);
}

void car2Won(Program& program, const RaceState& race) {
  ProgramState& state = program.state;
  carWon(program, state.car2, race.car2, state.car1, race.car1);
}

}  // namespace racetime
