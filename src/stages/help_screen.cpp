/*
 * Puts a fixed table of text lines inside the cleared frame, waits for one key and hands control
 * back to the restart stage. The wording and its rows are data in kHelpLines, so the screen is
 * changed in the table and not in the drawing loop.
 */
#include "stages/help_screen.h"

#include <string>

#include "console/keys/keyboard.h"
#include "console/text/text_output.h"
#include "stages/frame.h"
#include "system/files/record_file.h"

namespace racetime {

namespace {

// Each text starts at column 5 and carries its own indent: 28 blanks put "2)" under the "1)" of
// row 9, at column 33.
struct HelpLine {
  int row;
  const char* text;
};

// Rows 5 and 6 tell of the car editor that comes with the program.
constexpr HelpLine kHelpLines[] = {
    {5, " NEW CARS: racetime-cars, THE CAR EDITOR THAT COMES WITH "},
    {6, " THIS PROGRAM, ADDS, CHANGES OR REMOVES THE CARS KEPT IN CARS.REF."},
    {9, " NOTE : NEW 3.00 INCLUDES : 1) Race Lenghts with car lenght scale"},
    {10, "                            2) Races up to 100MPH"},
    {11, "                            3) More cars"},
    {12, "                            4) & minor enhancements"},
    {15, "Acceleration curve only based on a 80MPH scale, Race ends when one car"},
    {16, "exceedes scale or its own Time/Speed data."},
};

}  // namespace

Stage showHelpScreen(Program& program) {
  Console& console = program.console;
  clearFrameInside(console);
  printAt(console, 22, 1, std::string(75, ' '));  // the menu line goes
  for (const HelpLine& line : kHelpLines) printAt(console, line.row, 5, line.text);
  program.state.keyText = waitKey(console);
  closeAllFiles(program.files);
  return Stage::restart;
}

}  // namespace racetime
