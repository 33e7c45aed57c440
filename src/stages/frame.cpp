/*
 * Draws the double border with its caption and clears the area within it.
 */
#include "stages/frame.h"

#include "console/graphics/graphics.h"
#include "console/screen.h"
#include "console/text/text_output.h"

namespace racetime {

void setUpScreen(Program& program) {
  Console& console = program.console;
  setScreenMode(console, kGraphicsMode);
  clearScreen(console);
  setTextColour(console, 10);
  drawBox(console, 0, 2, 629, 163, 4);
  drawBox(console, 6, 5, 623, 160, 12);
  // Has to follow both boxes, whose top edges at y 2 and 5 it cuts, and come before the caption it
  // would otherwise wipe out.
  fillBox(console, 270, 0, 345, 8, 0);  // the caption's gap in the top edges
  printAt(console, 1, 35, "Vada Ruru");
  program.state.car1Number = 0;
}

void clearFrameInside(Console& console) { fillBox(console, 7, 8, 622, 159, 0); }

}  // namespace racetime
