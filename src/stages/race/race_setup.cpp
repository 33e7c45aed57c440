/*
 * Lays out the fixed part of the race screen from the two cars and the car scale in the program's
 * state, then waits for a key and stores it there. Later drawing lies over earlier drawing, so the
 * order counts: the frame comes before the gap cut into it, and the track's ticks before the name
 * plates. Text takes the colour set last, and drawTrack ends by setting the one in which the start
 * prompt appears.
 */
#include "stages/race/race_setup.h"

#include <string>

#include "console/graphics/graphics.h"
#include "console/keys/keyboard.h"
#include "console/screen.h"
#include "console/text/template.h"
#include "console/text/text_output.h"
#include "model/race/car_length.h"
#include "model/race/race_state.h"

namespace racetime {

namespace {

// The header's two name fields are 28 and 27 wide: each full 25-byte name
// stands at columns 17 to 41 and 47 to 71.
constexpr const char* kHeaderTemplate = "   Rate     \\                          \\  \\                         \\";
// This row has its 30 mph as fixed text and so takes two numbers. The template for the other rows
// takes three: the speed, then both cars' times.
constexpr const char* kFirstRungTemplate = "0 30 mph   ###.##                        ###.##";
constexpr const char* kRungTemplate = " ###       ###.##                        ###.##";

void printFormatted(Console& console, Template& format, double value) {
  printText(console, formatNumber(format, value));
}

// Rows 3 to 10: the seconds each car takes to 30, 40, ... 100 mph.
void printCurveTable(Console& console, const CarRecord& car1, const CarRecord& car2) {
  Template line;
  setTemplate(line, kFirstRungTemplate);
  moveCursor(console, 3, 7);
  printFormatted(console, line, car1.curve[0]);
  printFormatted(console, line, car2.curve[0]);
  setTemplate(line, kRungTemplate);
  for (int i = 1; i <= 7; ++i) {
    moveCursor(console, i + 3, 7);
    // i = 1 gives 40 mph in row 4 and i = 7 gives 100 mph in row 10; curve[i] is the time to that
    // same speed.
    printFormatted(console, line, 30 + 10 * i);
    printFormatted(console, line, car1.curve[static_cast<std::size_t>(i)]);
    printFormatted(console, line, car2.curve[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

void drawRaceSetup(Program& program) {
  Console& console = program.console;
  const ProgramState& state = program.state;
  setScreenMode(console, kGraphicsMode);
  clearScreen(console);
  drawBox(console, 0, 0, 636, 199, 1);
  fillBox(console, 30, 0, 610, 5, 0);  // opens the frame's top edge above the table
  setTextColour(console, 15);
  Template header;
  setTemplate(header, kHeaderTemplate);
  moveCursor(console, 1, 5);
  printText(console, formatText(header, state.car1.name));
  printText(console, formatText(header, state.car2.name));
  setTextColour(console, 10);
  drawBox(console, 30, 10, 610, 85, 1);
  printCurveTable(console, state.car1, state.car2);
  // The left and right edges have the same x, so each of these boxes is a vertical line.
  for (const int x : {120, 30, 610, 360}) drawBox(console, x, 0, x, 85, 1);
  setTextColour(console, 15);
  printAt(console, 12, 49, "TAKEOVER DISTANCE OBSERVED");
  printAt(console, 12, 18, "STATUS WINDOW");
  drawBox(console, 0, 152, 636, 199, 1);
  drawBox(console, 350, 100, 610, 150, 1);
  drawBox(console, 30, 100, 345, 150, 1);
  drawTrack(program);
  printAt(console, 15, 5, kStartPrompt);
  program.state.keyText = waitKey(console);
}

void drawTrack(Program& program) {
  Console& console = program.console;
  const float carLength = carLengthOf(program.state.carScale);
  if (carLength > 0)  // a car scale is always set; this keeps the loop finite
    for (float x = 1; x <= kScaleEnd; x += carLength) drawLine(console, x, 152, x, 199, 2);
  // Clears the ticks from where the names will stand; a car length of 12 has put them at x = 1,
  // 13, 25 and so on.
  fillBox(console, 1, 167, 220, 175, 0);
  fillBox(console, 1, 183, 220, 191, 0);
  setTextColour(console, 2);
  printAt(console, 22, 1, program.state.car1.name);
  printAt(console, 24, 1, program.state.car2.name);
  drawBox(console, 1, 167, 220, 175, 10);
  drawBox(console, 1, 183, 220, 191, 10);
  setTextColour(console, 10);
}

}  // namespace racetime
