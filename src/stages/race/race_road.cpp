/*
 * Takes two loaded cars through chart, setup, countdown, race and result, then returns to the
 * restart stage. runPasses joins the race rules to the console: runOneRace gets a callback for the
 * clock of a pass, which is where the waiting happens, and a RaceReadouts, which does the drawing.
 */
#include "stages/race/race_road.h"

#include <string>

#include "console/text/text_output.h"
#include "console/time/timer.h"
#include "console/time/waits.h"
#include "console/tones.h"
#include "model/race/race_clock.h"
#include "stages/race/curve_chart.h"
#include "stages/race/race_readouts.h"
#include "stages/race/race_result.h"
#include "stages/race/race_setup.h"
#include "system/files/record_file.h"

namespace racetime {

namespace {

constexpr int kCountdownPauseCounts = 550;

// The race on the screen: the clock line at every pass, the speeds and bars
// after every pass that goes on.
struct RaceReadouts {
  Console& console;
  void clockRead(const RaceState& race) { showClockLine(console, race); }
  void passRun(const RaceState& race) { showPassReadouts(console, race); }
};

}  // namespace

void countDown(Program& program) {
  // With the sound off the pauses are skipped too, so the race starts without delay.
  if (program.state.soundSwitch != 1) return;
  Console& console = program.console;
  playTone(console, 400, 7);
  pause(console, kCountdownPauseCounts);
  playTone(console, 400, 7);
  pause(console, kCountdownPauseCounts);
  playTone(console, 1500, 10);
}

RaceFinish runPasses(Program& program) {
  Console& console = program.console;
  const ProgramState& state = program.state;
  // The race's one zero point: the clock callback and runOneRace are both given this reading.
  const float raceStart = readTimer(console);
  PassPace pace = startPassPace(console, state.passInterval);
  // Each pass once it is due, at the timer's reading then.
  const auto clockOfPass = [&](int pass) {
    // Pass 0 is due at once and must not wait for an interval.
    if (pass > 0) waitForNextPass(console, pace);
    return raceClockAt(readTimer(console), raceStart);
  };
  return runOneRace(state.car1, state.car2, state.carScale, raceStart, clockOfPass, RaceReadouts{console});
}

Stage runRace(Program& program) {
  Console& console = program.console;
  closeAllFiles(program.files);
  drawCurveChart(program);
  drawRaceSetup(program);
  countDown(program);
  // Blanks exactly the 27 characters of kStartPrompt.
  printAt(console, 15, 5, std::string(27, ' '));
  const RaceFinish finish = runPasses(program);
  showFinishReadouts(console, finish.race, program.state.car1, program.state.car2);
  // A dead tie only prints its line; the counts and the car file are touched in the two winning
  // cases.
  switch (finish.outcome) {
    case RaceOutcome::deadTie: showTieLine(console); break;
    case RaceOutcome::car1Won: car1Won(program, finish); break;
    case RaceOutcome::car2Won: car2Won(program, finish); break;
  }
  showContinuePrompt(program);
  return Stage::restart;
}

}  // namespace racetime
