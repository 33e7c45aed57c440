/*
 * Waits for a command key and turns it into the next stage; the sound toggle is carried out here
 * without leaving the loop.
 */
#include "stages/command_menu.h"

#include "console/keys/keyboard.h"
#include "console/text/text_output.h"
#include "console/tones.h"

namespace racetime {

// The switch goes from 0 to 1, or from 1 past 2 back to 0, so the tones sound only when it has
// just been turned on.
void toggleSound(Program& program) {
  float& soundSwitch = program.state.soundSwitch;
  soundSwitch += 1;
  if (soundSwitch == 2) soundSwitch = 0;
  if (soundSwitch == 1) {
    playTone(program.console, 800, 1);
    playTone(program.console, 900, 1);
    playTone(program.console, 1000, 1);
  }
}

Stage commandMenu(Program& program) {
  Console& console = program.console;
  ProgramState& state = program.state;
  printAt(console, 22, 1, kMenuLine);
  endLine(console);
  for (;;) {
    state.keyText = waitKey(console);
    const Key& key = state.keyText;
    if (key == "S") {
      // With no car in the file there is nothing to choose.
      if (state.list.noCars) continue;
      return state.car1Number < 1 ? Stage::car1Prompt : Stage::car2Prompt;
    }
    if (key == "M") {
      state.list.line = 1;
      return Stage::carListResume;
    }
    if (key == "T") {
      toggleSound(program);
      continue;
    }
    if (key == "H") return Stage::helpScreen;
    if (key == "E") return Stage::exitProgram;
    if (key == "L") return Stage::carScalePrompt;
  }
}

}  // namespace racetime
