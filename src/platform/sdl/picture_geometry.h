#pragma once
// Where the 640 x 200 screen goes in the window: a 4:3 picture (each pixel
// 2.4 times as tall as wide), letterboxed, made sharp by a whole-number
// nearest-neighbour upscale before the smooth scale to its final size.

#include <optional>
#include <span>

namespace racetime {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The smallest window, and the size it opens at when the desktop has room.
constexpr PixelSize kMinimumWindowSize{640, 480};
constexpr PixelSize kPreferredWindowSize{1280, 960};

// The window's opening size on a desktop whose usable area is `desktop`:
// the preferred size, or the largest 4:3 size that fits with room for a title
// bar; never below the minimum.
PixelSize openingWindowSize(PixelSize desktop);

// The window size asked for on the command line must fit one of the desktops
// (each display's whole area): returns the largest desktop, by area, when it
// fits none, or nothing when it fits one or no desktop is known.
std::optional<PixelSize> windowTooLarge(PixelSize window, std::span<const PixelSize> desktops);

// The largest 4:3 rectangle inside `output`, centred; black bars fill the rest.
PixelRect pictureRect(PixelSize output);

// Whole-number factors of the first, nearest-neighbour upscale of the screen:
// the smallest that reach the picture's size (so the smooth scale after it only
// ever shrinks, by less than half), limited to `maxTexture`.
PixelSize upscaleFactors(PixelSize picture, PixelSize maxTexture);

}  // namespace racetime
