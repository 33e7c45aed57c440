/*
 * Works out sizes, positions and brightness for drawing the screen, as pure arithmetic with no
 * state and no drawing. pictureRect and upscaleFactors serve the 4:3 picture, the first giving the
 * size that the second can then be asked to reach. sharpFactors and sharpRect serve the
 * whole-number picture, and scanlineLevels the darkened rows. The mode functions turn a mode into
 * its name, back again, and into the next one.
 */
#include "platform/picture_geometry.h"

#include <algorithm>
#include <cmath>

#include "console/screen.h"

namespace racetime {

namespace {

// Height kept free for the window's title bar and frame.
constexpr int kWindowDecorationHeight = 48;

// Rounds up, for `a` from 0 and `b` above 0: ceilDiv(1440, 640) is 3.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The 4:3 picture's pixel: 2.4 times as tall as wide (640 x 200 shown at 4:3).
constexpr double kPixelAspect = 2.4;
// How far the sharp picture's pixels may be from that, as a share.
constexpr double kSharpAspectTolerance = 0.1;

// The scan lines: the gap between two screen rows takes this share of each
// row (half at its top, half at its bottom), at this share of the brightness;
// the picture keeps 5/6 of its brightness.
constexpr double kScanlineGapShare = 1.0 / 3.0;
constexpr double kScanlineGapBrightness = 0.5;

}  // namespace

std::optional<PixelSize> windowTooLarge(PixelSize window, std::span<const PixelSize> desktops) {
  if (desktops.empty()) return std::nullopt;
  PixelSize largest = desktops.front();
  for (const PixelSize desktop : desktops) {
    if (window.width <= desktop.width && window.height <= desktop.height) return std::nullopt;
    // Areas are compared in 64 bits, as the product of two ints may not fit in one. Of equal areas
    // the first listed stays.
    if (std::int64_t{desktop.width} * desktop.height > std::int64_t{largest.width} * largest.height) largest = desktop;
  }
  return largest;
}

PixelSize openingWindowSize(PixelSize desktop) {
  // On a 1366 x 768 desktop the height allows (768 - 48) * 4 / 3 = 960, the least of the three, so
  // the window opens at 960 x 720.
  int width = std::min({kPreferredWindowSize.width, desktop.width, (desktop.height - kWindowDecorationHeight) * 4 / 3});
  // A width divisible by 4 makes the height below exactly three quarters of it.
  width = width / 4 * 4;
  width = std::max(width, kMinimumWindowSize.width);
  return {width, width * 3 / 4};
}

PixelRect pictureRect(PixelSize output) {
  if (output.width <= 0 || output.height <= 0) return {};
  int width = output.width;
  // Tries the full width first, rounding to the nearest pixel. On 1920 x 1080 that needs a height
  // of 1440, so the height is held to 1080 instead and the width becomes 1440, with 240 left at
  // each side.
  int height = static_cast<int>((static_cast<long long>(width) * 3 + 2) / 4);
  if (height > output.height) {
    height = output.height;
    width = static_cast<int>((static_cast<long long>(height) * 4 + 1) / 3);
    width = std::min(width, output.width);
  }
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

PixelSize upscaleFactors(PixelSize picture, PixelSize maxTexture) {
  auto factor = [](int target, int source, int limit) {
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires; a
    // texture limit smaller than the screen therefore still gives 1.
    return std::clamp(ceilDiv(target, source), 1, std::max(1, limit / source));
  };
  return {factor(picture.width, kScreenWidth, maxTexture.width),
          factor(picture.height, kScreenHeight, maxTexture.height)};
}

std::string_view pictureModeName(PictureMode mode) {
  switch (mode) {
    case PictureMode::smooth: return "smooth";
    case PictureMode::sharp: return "sharp";
    case PictureMode::scanlines: return "scanlines";
  }
  // Reached only by a value outside the enumeration.
  return "smooth";
}

std::optional<PictureMode> pictureModeNamed(std::string_view name) {
  // Compares with pictureModeName, so the names are spelled in one place; the match is exact.
  for (const PictureMode mode : kPictureModes)
    if (pictureModeName(mode) == name) return mode;
  return std::nullopt;
}

PictureMode nextPictureMode(PictureMode mode) {
  const std::size_t count = std::size(kPictureModes);
  for (std::size_t i = 0; i < count; ++i)
    if (kPictureModes[i] == mode) return kPictureModes[(i + 1) % count];
  return PictureMode::smooth;
}

// Tries every pair of factors that fits. For 1920 x 1080 those go up to 3 x 5, and 2 x 5 wins: 5 /
// 2 is 2.5, about 4% from 2.4. For 640 x 400 no pair is within the tolerance, and 1 x 2 is the
// nearest.
PixelSize sharpFactors(PixelSize output) {
  const int mostAcross = std::max(1, output.width / kScreenWidth);
  const int mostDown = std::max(1, output.height / kScreenHeight);
  PixelSize best{1, 1};
  double bestError = 0;
  bool bestWithin = false;
  for (int across = 1; across <= mostAcross; ++across)
    for (int down = 1; down <= mostDown; ++down) {
      const double error = std::abs(static_cast<double>(down) / across / kPixelAspect - 1);
      const bool within = error <= kSharpAspectTolerance;
      const int area = across * down, bestArea = best.width * best.height;
      const bool first = across == 1 && down == 1;
      bool better;
      // The first pair is taken outright, since bestError has no meaning before it. After that, a
      // pair within the tolerance beats one outside it whatever their sizes.
      if (first || within != bestWithin)
        better = first || within;
      else if (within)
        better = area > bestArea || (area == bestArea && error < bestError);
      else
        better = error < bestError || (error == bestError && area > bestArea);
      if (better) {
        best = {across, down};
        bestError = error;
        bestWithin = within;
      }
    }
  return best;
}

PixelRect sharpRect(PixelSize output) {
  const PixelSize factors = sharpFactors(output);
  const int width = kScreenWidth * factors.width;
  const int height = kScreenHeight * factors.height;
  // On an output smaller than the screen the factors stay at 1 and the offsets turn negative, so
  // the picture overhangs evenly.
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

std::vector<std::uint8_t> scanlineLevels(int factor) {
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(std::max(factor, 1)));
  const double halfGap = kScanlineGapShare / 2;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    // Row k covers [k, k + 1) / factor of its screen row; the gap lies in
    // [0, halfGap) and [1 - halfGap, 1).
    const double top = static_cast<double>(k) / static_cast<double>(levels.size());
    const double bottom = static_cast<double>(k + 1) / static_cast<double>(levels.size());
    // Adds the row's overlap with the gap at the top and at the bottom; a factor of 1 has both in
    // its single row.
    const double inGap =
        std::max(0.0, std::min(bottom, halfGap) - top) + std::max(0.0, bottom - std::max(top, 1 - halfGap));
    // Multiplying by the row count turns the overlap into a share of this row. With a factor of 3,
    // the outer rows lie half in the gap and get 0.75, or 191; the middle one stays at 255.
    const double brightness = 1 - (1 - kScanlineGapBrightness) * inGap * static_cast<double>(levels.size());
    levels[k] = static_cast<std::uint8_t>(std::lround(255 * brightness));
  }
  return levels;
}

}  // namespace racetime
