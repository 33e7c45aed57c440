/*
 * Asks for the race length on the menu's row, stores it as a factor in carScale and returns to the
 * menu.
 */
#include "stages/car_scale.h"

#include "console/keys/keyboard.h"
#include "console/text/text_output.h"

namespace racetime {

Stage chooseCarScale(Program& program) {
  Console& console = program.console;
  printAt(console, 22, 1, kCarScalePrompt);
  endLine(console);
  for (;;) {
    program.state.keyText = waitKey(console);
    const Key& key = program.state.keyText;
    // A longer race means a smaller factor: L stores 0.5, S stores 4.
    if (key == "L") {
      program.state.carScale = 0.5f;
      break;
    }
    if (key == "M") {
      program.state.carScale = 1;
      break;
    }
    if (key == "S") {
      program.state.carScale = 4;
      break;
    }
  }
  return Stage::commandMenu;
}

}  // namespace racetime
