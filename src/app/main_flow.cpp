/*
 * Drives a run from start-up through a loop of stages to an orderly end. Each stage returns the
 * one to run next, and they share one Program. Exceptions break out of the loop: a run-time error,
 * a quit request or another failure sets the exit status and whether queued tones still play out,
 * and the common ending follows.
 */
#include "app/main_flow.h"

#include <exception>
#include <iostream>
#include <memory>

#include "console/console.h"
#include "console/platform.h"
#include "console/text/text_output.h"
#include "console/tones.h"
#include "stages/car_list.h"
#include "stages/car_scale.h"
#include "stages/command_menu.h"
#include "stages/frame.h"
#include "stages/help_screen.h"
#include "stages/race/race_road.h"
#include "stages/title_screen.h"
#include "system/files/file_errors.h"
#include "system/files/record_file.h"
#include "system/runtime_error.h"

namespace racetime {

void startUp(Program& program) {
  program.state.soundSwitch = 1;
  setUpScreen(program);
  showTitleScreen(program);
}

Stage runStage(Program& program, Stage stage) {
  switch (stage) {
    // A restart repeats only startUp's screen set-up: no title is shown and soundSwitch is not set
    // again here.
    case Stage::restart: setUpScreen(program); return Stage::listEntry;
    case Stage::listEntry: return listEntry(program);
    case Stage::carList: return carList(program);
    case Stage::carListResume: return carListResume(program);
    case Stage::commandMenu: return commandMenu(program);
    case Stage::car1Prompt: return carPrompt(program, 1);
    case Stage::car2Prompt: return carPrompt(program, 2);
    case Stage::carLoading: return loadCars(program);
    case Stage::raceRoad: return runRace(program);
    case Stage::helpScreen: return showHelpScreen(program);
    case Stage::carScalePrompt: return chooseCarScale(program);
    case Stage::exitProgram: break;
  }
  return Stage::exitProgram;
}

void endProgram(Console& console, bool drainTonesFirst) {
  // Must precede stopTones, which ends the tones. A quit request can leave from here, with the
  // steps below still undone.
  if (drainTonesFirst) drainTones(console);
  stopTones(console);
  closeAllFiles(console.files);
  console.displayMode = console.startMode;
}

void writeRuntimeErrorReport(Console& console, const RuntimeError& error) {
  setTextColour(console, 15);
  endLine(console);
  printText(console, "Error");
  printNumber(console, error.errorNumber);
  printText(console, " at pgm-ctr:");
  printNumber(console, error.place);
}

namespace {

// The report's line on standard error, where it outlives the window; for a
// file error, one more line says in plain words what went wrong.
void reportOnStandardError(const RuntimeError& error) {
  std::cerr << "Error " << error.errorNumber << " at pgm-ctr: " << error.place << "\n";
  if (const std::string words = plainWords(error); !words.empty()) std::cerr << "racetime: " << words << "\n";
}

// The orderly end: tones (played out or stopped), files closed. Returns the
// exit status, which a failure on the way turns into 1.
int endInOrder(Console& console, bool drainTones, int status) {
  try {
    try {
      endProgram(console, drainTones);
    } catch (const QuitRequest&) {
      // Runs the ending again from the top, since the quit skipped the closing of files. `status`
      // stays as it was: a normal end closed during its tones still gives 0. A RuntimeError from
      // this second call reaches the outer catch too.
      endProgram(console, false);  // closed while the tones played out
    }
  } catch (const RuntimeError& error) {
    reportOnStandardError(error);
    return 1;
  }
  return status;
}

}  // namespace

int runProgram(Console& console, Nanos passInterval) {
  Program program{console, console.files, {}};
  program.state.passInterval = passInterval;
  int status = 0;
  bool drainTones = true;
  try {
    startUp(program);
    Stage stage = Stage::listEntry;
    while (stage != Stage::exitProgram) stage = runStage(program, stage);
  } catch (const RuntimeError& error) {
    writeRuntimeErrorReport(console, error);
    reportOnStandardError(error);
    status = 1;
    // Needs its own try, because the QuitRequest handler below does not cover a throw from inside
    // this one. Quitting here drops the tones but keeps status 1.
    try {
      console.platform.holdErrorReport(console.screen);
    } catch (const QuitRequest&) {
      drainTones = false;
    }
  } catch (const QuitRequest& quit) {
    status = quit.exitStatus;
    drainTones = quit.drainTones;
  } catch (const std::exception& failure) {
    std::cerr << "racetime: " << failure.what() << "\n";
    status = 1;
    drainTones = false;
  }
  status = endInOrder(console, drainTones, status);
  console.platform.finish(console.screen);
  // Asked only after finish, and replaces only 0: a run that ended with 1 keeps 1 even if an
  // output was lost.
  if (status == 0 && console.platform.outputLost()) status = kExitOutputLost;
  return status;
}

int runProgram(Platform& platform, Nanos passInterval, const std::filesystem::path& noteFolder) {
  const auto console = std::make_unique<Console>(platform);
  console->files.noteFolder = noteFolder;
  return runProgram(*console, passInterval);
}

}  // namespace racetime
