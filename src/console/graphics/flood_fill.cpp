// The flood fill: a scan-line fill over pixel runs.

#include <cstdint>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/graphics/flood_fill.h"
#include "console/graphics/graphics.h"
#include "console/screen.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

// A run of row y that has just been filled, from left to right; the row
// y + dy beside it is still to be looked at.
struct PendingRun {
  std::int16_t y;
  std::int16_t left;
  std::int16_t right;
  std::int16_t dy;
};

using Pending = std::vector<PendingRun>;

void push(Pending& pending, int height, int y, int left, int right, int dy) {
  const int next = y + dy;
  if (next < 0 || next >= height) return;
  if (pending.size() == kFillWorkSpaceRuns) throw RuntimeError{error::outOfFillSpace, place::graphics};
  pending.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(left), static_cast<std::int16_t>(right),
                     static_cast<std::int16_t>(dy)});
}

// The last pixel of the open run that contains the open pixel x.
int runEnd(const std::uint8_t* row, int width, int x, std::uint8_t stop) {
  const void* found = std::memchr(row + x, stop, static_cast<std::size_t>(width - x));
  return found ? static_cast<int>(static_cast<const std::uint8_t*>(found) - row) - 1 : width - 1;
}

int runStart(const std::uint8_t* row, int x, std::uint8_t stop) {
  while (x > 0 && row[x - 1] != stop) --x;
  return x;
}

}  // namespace

// Each filled run queues its two neighbouring rows: the row onward in full,
// the row it came from only where the run reaches past the run it was found
// from.
void floodPlane(PixelPlane plane, int seedX, int seedY, std::uint8_t stop) {
  const int width = plane.width, height = plane.height;
  std::uint8_t* seedRow = plane.pixels + seedY * width;
  const int seedLeft = runStart(seedRow, seedX, stop);
  const int seedRight = runEnd(seedRow, width, seedX, stop);
  std::memset(seedRow + seedLeft, stop, static_cast<std::size_t>(seedRight - seedLeft) + 1);

  Pending pending;
  pending.reserve(64);
  push(pending, height, seedY, seedLeft, seedRight, 1);
  push(pending, height, seedY, seedLeft, seedRight, -1);
  while (!pending.empty()) {
    const PendingRun from = pending.back();
    pending.pop_back();
    const int y = from.y + from.dy;
    std::uint8_t* row = plane.pixels + y * width;
    int x = from.left;
    while (x <= from.right && row[x] == stop) ++x;
    while (x <= from.right) {
      const int left = runStart(row, x, stop);
      const int right = runEnd(row, width, x, stop);
      std::memset(row + left, stop, static_cast<std::size_t>(right - left) + 1);
      if (left < from.left) push(pending, height, y, left, from.left - 1, -from.dy);
      push(pending, height, y, left, right, from.dy);
      if (right > from.right) push(pending, height, y, from.right + 1, right, -from.dy);
      x = right + 2;
      while (x <= from.right && row[x] == stop) ++x;
    }
  }
}

void fillArea(Console& console, double x, double y, int fillColour, int borderColour) {
  const int seedX = wholeCoordinate(x), seedY = wholeCoordinate(y);
  console.lastPoint = {seedX, seedY};
  if (seedX < 0 || seedX >= kScreenWidth || seedY < 0 || seedY >= kScreenHeight) return;
  const auto fill = static_cast<std::uint8_t>(fillColour & 15);
  const auto border = static_cast<std::uint8_t>(borderColour & 15);
  auto& pixels = console.screen.pixels;
  if (console.screen.at(seedX, seedY) == border) return;
  if (fill == border) {
    // Filled pixels take the border colour, which also marks them as done.
    floodPlane({pixels.data(), kScreenWidth, kScreenHeight}, seedX, seedY, border);
    return;
  }
  // Pixels that already have the fill colour still connect, so the fill runs
  // on a mask of the border and the reached pixels are coloured afterwards.
  std::vector<std::uint8_t> mask(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) mask[i] = pixels[i] == border ? 1 : 0;
  floodPlane({mask.data(), kScreenWidth, kScreenHeight}, seedX, seedY, 1);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (mask[i] == 1 && pixels[i] != border) pixels[i] = fill;
}

}  // namespace racetime
