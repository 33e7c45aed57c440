#pragma once
// Where the 640 x 200 screen goes in a window or on a page, in each of the
// window's picture modes: smooth, a 4:3 picture (each pixel 2.4 times as tall
// as wide), letterboxed, made sharp by a whole-number nearest-neighbour
// upscale before the smooth scale to its final size; scanlines, the same with
// each screen row a lit band and a darker gap; sharp, whole-number factors
// only, square-edged pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// How the window draws the screen.
enum class PictureMode { smooth, sharp, scanlines };
constexpr PictureMode kPictureModes[] = {PictureMode::smooth, PictureMode::sharp, PictureMode::scanlines};

// "smooth", "sharp", "scanlines".
std::string_view pictureModeName(PictureMode mode);
std::optional<PictureMode> pictureModeNamed(std::string_view name);
// The mode after `mode`, the first after the last (the window's key).
PictureMode nextPictureMode(PictureMode mode);

// The sharp picture's whole-number factors for an output of `output`: of the
// factors that fit, those whose pixels are within a tenth of 2.4 times as tall
// as wide (the 4:3 picture), the largest; where none is, those nearest to it,
// the larger of two as near. Never below 1 x 1.
PixelSize sharpFactors(PixelSize output);
// The sharp picture: the screen times sharpFactors(output), centred.
PixelRect sharpRect(PixelSize output);

// The brightness of the scan lines' rows of the upscaled screen, `factor` of
// them to a screen row, in 1/255: 255 in the lit band, less where a row lies
// in the gap between two screen rows (by how much of it lies there).
std::vector<std::uint8_t> scanlineLevels(int factor);

}  // namespace racetime
