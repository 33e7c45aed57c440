/*
 * Sizes the window and places a 4:3 picture inside it, in whole pixels. The functions share no
 * state; each works from the sizes it is given.
 */
#include "platform/picture_geometry.h"

#include <cstdint>

#include <algorithm>

#include "console/screen.h"

namespace racetime {

namespace {

// Height kept free for the window's title bar and frame.
constexpr int kWindowDecorationHeight = 48;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

std::optional<PixelSize> windowTooLarge(PixelSize window, std::span<const PixelSize> desktops) {
  if (desktops.empty()) return std::nullopt;
  PixelSize largest = desktops.front();
  for (const PixelSize desktop : desktops) {
    if (window.width <= desktop.width && window.height <= desktop.height) return std::nullopt;
    // Areas are compared in 64 bits, as the product could overflow an int; of equal desktops the
    // first stays.
    if (std::int64_t{desktop.width} * desktop.height > std::int64_t{largest.width} * largest.height) largest = desktop;
  }
  return largest;
}

PixelSize openingWindowSize(PixelSize desktop) {
  int width = std::min({kPreferredWindowSize.width, desktop.width, (desktop.height - kWindowDecorationHeight) * 4 / 3});
  // A multiple of 4 makes the 3/4 height exact: a desktop 1080 high allows a width of 1376, thus a
  // height of 1032.
  width = width / 4 * 4;
  width = std::max(width, kMinimumWindowSize.width);
  return {width, width * 3 / 4};
}

PixelRect pictureRect(PixelSize output) {
  if (output.width <= 0 || output.height <= 0) return {};
  int width = output.width;
  int height = static_cast<int>((static_cast<long long>(width) * 3 + 2) / 4);
  if (height > output.height) {
    height = output.height;
    width = static_cast<int>((static_cast<long long>(height) * 4 + 1) / 3);
    // Rounding to the nearest pixel could otherwise exceed the output by one.
    width = std::min(width, output.width);
  }
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

PixelSize upscaleFactors(PixelSize picture, PixelSize maxTexture) {
  auto factor = [](int target, int source, int limit) {
    // The upper bound is held at 1 or more because std::clamp needs its bounds in order, even when
    // the texture limit is below the source size.
    return std::clamp(ceilDiv(target, source), 1, std::max(1, limit / source));
  };
  return {factor(picture.width, kScreenWidth, maxTexture.width),
          factor(picture.height, kScreenHeight, maxTexture.height)};
}

}  // namespace racetime
