#include "shell/stage_placeholders.h"

#include "console/keyboard.h"

namespace racetime {

namespace {

void placeholder(Program& program, int row, const char* text) {
  moveCursor(program.console, row, 1);
  printText(program.console, text);
  endLine(program.console);
}

}  // namespace

// Setting car1Number to 0 is what makes the menu's S ask for car 1 first.
void setUpScreen(Program& program) {
  Console& console = program.console;
  setScreenMode(console, kGraphicsMode);
  hideKeyLine(console);
  clearScreen(console);
  setTextColour(console, 10);
  program.state.car1Number = 0;
}

void showTitleScreen(Program& program) {
  program.state.carScale = 1;
  placeholder(program, 10, "RACE TIME (title placeholder)");
}

Stage listEntry(Program& program) {
  program.state.listLine = 1;
  program.state.listRecord = 0;
  return Stage::carList;
}

Stage carList(Program& program) {
  placeholder(program, 4, "(car list placeholder)");
  return Stage::commandMenu;
}

// Loops until a key names another stage. T stays in the loop and takes the switch from 0 to 1, or
// from 1 past 2 back to 0. S goes to the second prompt once car1Number is at least 1.
Stage commandMenu(Program& program) {
  Console& console = program.console;
  moveCursor(console, 22, 1);
  printText(console, "[S]elect car  [M]ore cars  [T]oggle sound  [H]elp  [L]enght  [E]xit     ");
  endLine(console);
  for (;;) {
    program.state.keyText = waitKey(console);
    const Key& key = program.state.keyText;
    if (key == "S") return program.state.car1Number < 1 ? Stage::car1Prompt : Stage::car2Prompt;
    if (key == "M") return Stage::carList;
    if (key == "T") {
      program.state.soundSwitch += 1;
      if (program.state.soundSwitch == 2) program.state.soundSwitch = 0;
      continue;
    }
    if (key == "H") return Stage::helpScreen;
    if (key == "E") return Stage::exitProgram;
    if (key == "L") return Stage::carScalePrompt;
  }
}

// A number from 1 up is accepted, but 1 is what gets stored. A smaller one returns the same
// prompt's stage, so the question is asked again.
Stage carPrompt(Program& program, int carNumber) {
  Console& console = program.console;
  moveCursor(console, 22, 1);
  printText(console, carNumber == 1 ? "SELECT CAR 1 (placeholder)  : " : "SELECT CAR 2 (placeholder)  : ");
  const double number = inputNumber(console);
  if (number < 1) return carNumber == 1 ? Stage::car1Prompt : Stage::car2Prompt;
  if (carNumber == 1) {
    program.state.car1Number = 1;
    return Stage::commandMenu;
  }
  program.state.car2Number = 1;
  return Stage::carLoading;
}

Stage loadCars(Program&) { return Stage::raceRoad; }

Stage runRace(Program& program) {
  placeholder(program, 12, "(race placeholder) PRESS ANY KEY");
  program.state.keyText = waitKey(program.console);
  return Stage::restart;
}

Stage showHelpScreen(Program& program) {
  placeholder(program, 5, "(help placeholder)");
  program.state.keyText = waitKey(program.console);
  return Stage::restart;
}

// The key stays in a local, so keyText keeps its earlier value; keys other than L, M and S just
// wait again.
Stage chooseCarScale(Program& program) {
  placeholder(program, 22, "CAR SCALE (placeholder)");
  for (;;) {
    const Key key = waitKey(program.console);
    if (key == "L") { program.state.carScale = 0.5f; break; }
    if (key == "M") { program.state.carScale = 1; break; }
    if (key == "S") { program.state.carScale = 4; break; }
  }
  return Stage::commandMenu;
}

}  // namespace racetime
