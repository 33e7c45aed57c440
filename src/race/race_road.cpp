#include "race/race_road.h"

#include "console/keyboard.h"
#include "console/record_file.h"
#include "screens/screen_setup.h"

namespace racetime {

Stage runRace(Program& program) {
  Console& console = program.console;
  closeAllFiles(console);
  // The race itself is not built yet: the two cars are named, and any key
  // goes back to the list.
  clearFrameInside(console);
  printAt(console, 8, 5, "THE RACE IS NOT BUILT YET. CARS CHOSEN:");
  printAt(console, 10, 5, program.state.car1.name);
  printAt(console, 11, 5, program.state.car2.name);
  printAt(console, 15, 5, "PRESS ANY KEY TO CONTINUE       ");
  program.state.keyText = waitKey(console);
  return Stage::restart;
}

}  // namespace racetime
