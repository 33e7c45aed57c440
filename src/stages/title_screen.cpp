#include "stages/title_screen.h"

#include "console/graphics/graphics.h"
#include "console/text/template.h"
#include "console/text/text_output.h"
#include "console/time/waits.h"
#include "console/tones.h"

namespace racetime {

namespace {

// A box widening about (315, 83): each outline is seen for a frame before
// the black fill wipes it.
void openingZoom(Console& console) {
  for (int i = 1; i <= 159; i += 10) {
    const float a = 2.05f * static_cast<float>(i);
    const float b = 0.5f * static_cast<float>(i);
    const float x1 = 320 - a, y1 = 83 - b, x2 = 310 + a, y2 = 83 + b;
    drawBox(console, x1, y1, x2, y2, 1);
    waitFrame(console);
    drawBox(console, x1, y1, x2, y2, 4);
    waitFrame(console);
    fillBox(console, x1, y1, x2, y2, 0);
    playTone(console, 2000 - 10 * i, 0.3);
  }
}

// "RACE TIME" moves right one column a step, changing colour each step.
void movingCaption(Console& console) {
  for (int i = 1; i <= 33; ++i) {
    setTextColour(console, i % 16);
    printAt(console, 10, i + 2, "RACE TIME");
    printAt(console, 10, i + 1, " ");
    waitFrame(console);
  }
}

void versionCountUp(Console& console) {
  Template version;
  setTemplate(version, "       VERSION #.##");
  // Summed in single precision: the 31st value, 2.9999993, shows as 3.00 and
  // the next one ends the count.
  for (float v = 0; v <= 3; v += 0.1f) {
    pause(console, 30);
    moveCursor(console, 14, 26);
    printText(console, formatNumber(version, v));
    playTone(console, 70, 0.3);
  }
}

}  // namespace

void showTitleScreen(Program& program) {
  Console& console = program.console;
  program.state.carScale = 1;
  openingZoom(console);
  movingCaption(console);
  setTextColour(console, 10);
  printAt(console, 10, 35, "RACE TIME");
  pause(console, 500);
  printAt(console, 12, 26, "QUARTER MILE CURVE MATCHER");
  pause(console, 500);
  versionCountUp(console);
  pause(console, 300);
  printAt(console, 16, 26, kTitleNotice);
  pause(console, 1500);
}

}  // namespace racetime
