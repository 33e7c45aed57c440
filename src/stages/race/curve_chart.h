#pragma once
// The acceleration-curve chart: both chosen cars' times to 30 to 80 mph, one
// panel each, speed upwards against time to the right.

#include "program/program.h"

namespace racetime {

// The panels' time origins (0 seconds) and the chart's scales: 10 pixels per
// second; curve point k (20 + 10k mph) at y = 147 - 16k.
constexpr float kLeftPanelOrigin = 35;
constexpr float kRightPanelOrigin = 355;

// Draws the chart of car1 and car2, with a tone per curve point when the
// sound is on, and returns after a key.
void drawCurveChart(Program& program);

}  // namespace racetime
