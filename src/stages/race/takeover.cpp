#include "stages/race/takeover.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "console/console.h"
#include "console/graphics/flood_fill.h"
#include "console/graphics/graphics.h"
#include "console/text/template.h"
#include "console/text/text_output.h"
#include "model/race/one_race.h"

namespace racetime {
namespace {

constexpr int kBlue = 1;
constexpr int kLightBlue = 9;
constexpr int kYellow = 14;

constexpr double kPieX = 550, kPieY = 130, kPieRadius = 30;
// Where the slice fill starts: one pixel left of the vertical radius, 8 pixels
// above the centre.
constexpr int kSliceSeedX = 549, kSliceSeedY = 122;

// The pie's box: x radius 30 and y radius 13 at the screen's aspect.
constexpr int kBoxLeft = 520, kBoxTop = 117, kBoxWidth = 61, kBoxHeight = 27;
// Its scratch copy has a ring of one open pixel around it: a fill that
// reaches the ring would run on over the rest of the screen.
constexpr int kScratchWidth = kBoxWidth + 2, kScratchHeight = kBoxHeight + 2;

// Fills the slice from its seed, but only when the slice's outline closes the
// seed in. The fill runs on a scratch copy of the pie's box first and is kept
// only when every pixel it took was a light blue pixel of the disc. A slice
// too thin to hold the seed leaves the seed in the disc's light blue rest,
// which is open to the whole screen through the rim: then the fill reaches
// the black beyond the rim, nothing is filled, and the slice stays its yellow
// outline.
void fillSlice(Console& console) {
  Screen& screen = console.screen;
  std::array<std::uint8_t, kScratchWidth * kScratchHeight> scratch{};
  for (int y = 0; y < kBoxHeight; ++y)
    std::memcpy(&scratch[(y + 1) * kScratchWidth + 1], screen.row(kBoxTop + y) + kBoxLeft, kBoxWidth);
  const std::array<std::uint8_t, kScratchWidth* kScratchHeight> before = scratch;

  const int seedX = kSliceSeedX - kBoxLeft + 1, seedY = kSliceSeedY - kBoxTop + 1;
  // A seed on the outline fills nothing.
  if (scratch[seedY * kScratchWidth + seedX] == kYellow) return;
  floodPlane({scratch.data(), kScratchWidth, kScratchHeight}, seedX, seedY, kYellow);
  bool tookOnlyTheDisc = true;
  for (std::size_t i = 0; i < scratch.size(); ++i)
    tookOnlyTheDisc &= scratch[i] == before[i] || before[i] == kLightBlue;
  if (!tookOnlyTheDisc) return;

  for (int y = 0; y < kBoxHeight; ++y)
    std::memcpy(screen.row(kBoxTop + y) + kBoxLeft, &scratch[(y + 1) * kScratchWidth + 1], kBoxWidth);
}

// The slice's end angle: a quarter turn (12 o'clock) plus the share of a full
// turn, brought back below a full turn when it passes one: the same end point,
// and the arc still runs counter-clockwise from the top.
double sliceEndAngle(float share) {
  constexpr double kTurn = 2 * std::numbers::pi;
  const double end = std::numbers::pi / 2 + kTurn * share;
  return end > kTurn ? end - kTurn : end;
}

}  // namespace

void showTakeover(Console& console, float lead, float winnerPosition) {
  fillBox(console, 355, 115, 360, 118, kYellow);
  fillBox(console, 355, 123, 360, 126, kLightBlue);
  printAt(console, 15, 47, "TAKEOVER");
  printAt(console, 16, 47, "RACE LENGTH");
  Template percentage;
  setTemplate(percentage, "TAKEOVER  ###.##%");
  moveCursor(console, 18, 46);
  printText(console, formatNumber(percentage, takeoverPercent(lead, winnerPosition)));

  const float share = lead / winnerPosition;
  drawEllipse(console, kPieX, kPieY, kPieRadius, kLightBlue);
  fillArea(console, kPieX, kPieY, kLightBlue, kLightBlue);
  // Both angles negative: both radii are drawn, closing the slice.
  drawEllipse(console, kPieX, kPieY, kPieRadius, kYellow, ArcAngles{-std::numbers::pi / 2, -sliceEndAngle(share)});
  fillSlice(console);
  drawEllipse(console, kPieX, kPieY, kPieRadius, kBlue);
}

}  // namespace racetime
