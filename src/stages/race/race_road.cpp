#include "stages/race/race_road.h"

#include "console/console.h"

#include <string>

#include "stages/race/race_result.h"
#include "console/time/pass_pace.h"
#include "console/files/record_file.h"
#include "console/time/timer.h"
#include "model/race/curve_model.h"
#include "model/race/race_clock.h"
#include "stages/race/race_readouts.h"
#include "stages/race/race_setup.h"
#include "stages/race/curve_chart.h"
#include "console/tones.h"
#include "console/text/text_output.h"
#include "console/time/waits.h"

namespace racetime {

namespace {

constexpr int kCountdownPauseCounts = 550;

}  // namespace

void countDown(Program& program) {
  if (program.state.soundSwitch != 1) return;
  Console& console = program.console;
  playTone(console, 400, 7);
  pause(console, kCountdownPauseCounts);
  playTone(console, 400, 7);
  pause(console, kCountdownPauseCounts);
  playTone(console, 1500, 10);
}

bool runPass(Program& program, RaceState& race, float raceClock) {
  Console& console = program.console;
  const ProgramState& state = program.state;
  race.raceClock = raceClock;
  showClockLine(console, race);
  stepBand(race.car1, state.car1.curve, race.raceClock);
  stepBand(race.car2, state.car2.curve, race.raceClock);
  if (race.car1.speedBand == race.car1.lastBand || race.car2.speedBand == race.car2.lastBand) {
    race.endReason = 1;
    return false;
  }
  advance(race.car1, state.carScale);
  advance(race.car2, state.carScale);
  if (race.car1.position > kScaleEnd || race.car2.position > kScaleEnd) {
    race.endReason = 2;
    return false;
  }
  showPassReadouts(console, race);
  return true;
}

void runPasses(Program& program, RaceState& race) {
  Console& console = program.console;
  race.raceStart = readTimer(console);
  PassPace pace = startPassPace(console);
  while (runPass(program, race, raceClockAt(readTimer(console), race.raceStart))) waitForNextPass(console, pace);
}

Stage runRace(Program& program) {
  Console& console = program.console;
  closeAllFiles(console.files);
  drawCurveChart(program);
  RaceState race;
  drawRaceSetup(program, race);
  countDown(program);
  printAt(console, 15, 5, std::string(27, ' '));
  runPasses(program, race);
  showFinishReadouts(console, race, program.state.car1, program.state.car2);
  if (race.car2.position == race.car1.position)
    showTieLine(console);
  else if (race.car2.position < race.car1.position)
    car1Won(program, race);
  else
    car2Won(program, race);
  showContinuePrompt(program);
  return Stage::restart;
}

}  // namespace racetime
