#pragma once
// Screens of noise, for tests of recordings: pictures that compress badly,
// each new in every pixel.

#include <cstdint>

#include "console/screen.h"

namespace racetime {

// The next screen of the noise that `state` (not 0) carries on.
inline Screen noiseScreen(std::uint32_t& state) {
  Screen screen;
  for (std::uint8_t& pixel : screen.pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    pixel = static_cast<std::uint8_t>(state & 15);
  }
  return screen;
}

}  // namespace racetime
