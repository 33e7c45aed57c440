/*
 * Turns the race state into text lines and bars on the race screen. The pass loop has
 * showClockLine called as a pass begins and showPassReadouts after a pass that goes on; the finish
 * readouts and the prompt follow once the race is over. showClockLine sets the text colour, and
 * the other functions print without setting it again.
 */
#include "stages/race/race_readouts.h"

#include <string>

#include "console/graphics/graphics.h"
#include "console/keys/keyboard.h"
#include "console/text/plain_template.h"
#include "console/text/text_output.h"
#include "model/race/curve_model.h"
#include "model/race/one_race.h"

namespace racetime {

namespace {

constexpr int kReadoutColour = 10;
constexpr int kCar1BarColour = 5;
constexpr int kCar2BarColour = 13;
constexpr int kCarBoxColour = 10;

// The two lines printed on every pass, read when compiling.
constexpr auto kClockLine = plainTemplate<1>("Clock ####.##");
constexpr auto kSpeedsLine = plainTemplate<2>("Approaching ### Mph ### Mph");

// The end message: the name field, then the reason. Car 1's scale message
// has no blank before "exceded scale"; car 2's has one.
std::string endMessage(const RaceState& race, const CarRecord& car1, const CarRecord& car2) {
  // A car other than 1 counts as car 2, and a reason other than 1 as running past the scale.
  const bool byCar1 = carThatEnded(race) == 1;
  if (race.endReason == 1) return (byCar1 ? car1.name : car2.name) + " exceded MAX  ";
  return byCar1 ? car1.name + "exceded scale" : car2.name + " exceded scale";
}

}  // namespace

void showClockLine(Console& console, const RaceState& race) {
  setTextColour(console, kReadoutColour);
  moveCursor(console, 16, 5);
  printText(console, formatPlain(kClockLine, 0, race.raceClock).view());
}

void showPassReadouts(Console& console, const RaceState& race) {
  moveCursor(console, 17, 5);
  printText(console, formatPlain(kSpeedsLine, 0, approachSpeed(race.car1)).view());
  // The cursor is not moved again, so the second half of the template continues right after the
  // first.
  printText(console, formatPlain(kSpeedsLine, 1, approachSpeed(race.car2)).view());
  // Each bar is filled again from x = 0, so no earlier position has to be kept.
  fillBox(console, 0, 178, race.car1.position, 180, kCar1BarColour);
  fillBox(console, 0, 194, race.car2.position, 196, kCar2BarColour);
}

void showFinishReadouts(Console& console, const RaceState& race, const CarRecord& car1, const CarRecord& car2) {
  moveCursor(console, 18, 5);
  const float p1 = race.car1.position;
  const float p2 = race.car2.position;
  // The box ends at the car's position: with a car length of 48 (scale 4), position 600 fills x
  // 552 to 600.
  fillBox(console, p1 - race.carLength, 178, p1, 180, kCarBoxColour);
  fillBox(console, p2 - race.carLength, 194, p2, 196, kCarBoxColour);
  printText(console, endMessage(race, car1, car2));
  endLine(console);
}

void showTieLine(Console& console) { printAt(console, 14, 47, kTieLine); }

void showContinuePrompt(Program& program) {
  printAt(program.console, 15, 5, kContinuePrompt);
  program.state.keyText = waitKey(program.console);
}

}  // namespace racetime
