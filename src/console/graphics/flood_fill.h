#pragma once
// The flood fill's walk over any rectangle of colour numbers: the screen
// itself, or a scratch copy of part of it when a caller must see where a fill
// would spread before it lets the fill onto the screen.

#include <cstdint>

namespace racetime {

// Row-major colour numbers: pixel (x, y) is pixels[y * width + x].
struct PixelPlane {
  std::uint8_t* pixels;
  int width;
  int height;
};

// Sets to `stop` every pixel reached from the seed through horizontal and
// vertical neighbours that are not `stop`, without leaving the plane. The seed
// lies on the plane and is not `stop`. Error 201 when more than
// kFillWorkSpaceRuns runs are pending at once.
void floodPlane(PixelPlane plane, int seedX, int seedY, std::uint8_t stop);

}  // namespace racetime
