#include "stages/race/curve_chart.h"

#include <cmath>

#include "console/graphics/graphics.h"
#include "console/keys/keyboard.h"
#include "console/screen.h"
#include "console/text/text_output.h"
#include "console/tones.h"

namespace racetime {

namespace {

constexpr int kGridColour = 1;
constexpr int kCurveColour = 11;
constexpr int kChartPoints = 6;  // 30 to 80 mph

// The horizontal grid lines, 80 down to 30 mph, and their labels' rows.
constexpr int kGridTop = 51;
constexpr int kGridBottom = 131;
constexpr int kGridStep = 16;
constexpr int kVerticalLines = 22;  // one a second, 0 to 21

void drawGrid(Console& console, float x0) {
  for (int y = kGridTop; y <= kGridBottom; y += kGridStep) drawLine(console, x0, y, x0 + 215, y, kGridColour);
  for (int i = 0; i < kVerticalLines; ++i)
    drawLine(console, x0 + 10 * i, kGridTop, x0 + 10 * i, kGridBottom - 1, kGridColour);
}

// Where a curve time lands: 10 pixels per second from the panel's origin, in
// single precision. The line drawing clips whatever lies off the screen; a
// point beyond the range of screen coordinates (a huge or infinite time) is
// taken to that range's edge, which leaves every pixel on the screen as it
// would be, and a time that is not a number gives no point at all.
float curveX(float x0, float seconds) {
  const float x = x0 + 10 * seconds;
  constexpr float kFarthest = 32767;
  return std::fmax(-kFarthest, std::fmin(x, kFarthest));
}

void drawCurve(Program& program, float x0, const CarRecord& car) {
  Console& console = program.console;
  float previousX = curveX(x0, car.curve[0]);
  float previousY = kGridBottom;
  for (int k = 1; k <= kChartPoints; ++k) {
    const float seconds = car.curve[static_cast<std::size_t>(k - 1)];
    const float x = curveX(x0, seconds);
    const float y = static_cast<float>(147 - 16 * k);
    const float previousSeconds = k == 1 ? seconds : car.curve[static_cast<std::size_t>(k - 2)];
    if (!std::isnan(seconds) && !std::isnan(previousSeconds))
      drawLine(console, x, y, previousX, previousY, kCurveColour);
    const int speedMph = 20 + 10 * k;
    if (program.state.soundSwitch == 1) playTone(console, 50 * speedMph + 100, 0.5);
    previousX = x;
    previousY = y;
  }
}

}  // namespace

void drawCurveChart(Program& program) {
  Console& console = program.console;
  const ProgramState& state = program.state;
  clearScreen(console);
  setScreenMode(console, kGraphicsMode);
  drawBox(console, 0, 0, 629, 30, 4);
  drawBox(console, 2, 2, 627, 28, 12);
  printAt(console, 2, 26, "Automobile acceleration curves");
  printAt(console, 6, 6, state.car1.name);
  drawGrid(console, kLeftPanelOrigin);
  drawGrid(console, kRightPanelOrigin);
  printAt(console, 6, 46, state.car2.name);
  int speedMph = 80;
  for (int row = 7; row <= 17; row += 2, speedMph -= 10) {
    moveCursor(console, row, 1);
    printNumber(console, speedMph);
    moveCursor(console, row, 41);
    printNumber(console, speedMph);
  }
  printAt(console, 18, 11, "TIME (seconds)");
  printAt(console, 18, 51, "TIME (seconds)");
  printAt(console, 20, 1, "NOTE: The greater the downward concavity of the curve the slower the car");
  drawCurve(program, kLeftPanelOrigin, state.car1);
  drawCurve(program, kRightPanelOrigin, state.car2);
  program.state.keyText = waitKey(console);
}

}  // namespace racetime
