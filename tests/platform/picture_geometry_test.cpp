/*
 * Checks, with sizes worked out by hand, the arithmetic that fits a screen of 640 x 200 pixels
 * into a window shown at 4:3. It goes from the size a window opens with, and the sizes refused, to
 * the rectangle the picture fills and the whole factors by which it is enlarged. The smooth
 * rectangle fills as much of the output as 4:3 allows, while the sharp one keeps to whole factors
 * and leaves black around. Each result depends on the arguments alone, so the cases can stand in
 * any order.
 */
#include "platform/picture_geometry.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

TEST(OpeningWindowSize, PreferredSizeWhenTheDesktopHasRoom) {
  EXPECT_EQ(openingWindowSize({1920, 1080}), (PixelSize{1280, 960}));
  EXPECT_EQ(openingWindowSize({3840, 2160}), (PixelSize{1280, 960}));
}

// Height is the limit in both cases, and the window stays lower than the desktop. The width
// follows from the height: 720 x 4/3 = 960 and 690 x 4/3 = 920.
TEST(OpeningWindowSize, ShrinksToFitASmallerDesktopKeeping4To3) {
  EXPECT_EQ(openingWindowSize({1366, 768}), (PixelSize{960, 720}));
  EXPECT_EQ(openingWindowSize({1024, 738}), (PixelSize{920, 690}));
}

// The minimum wins even where it takes the desktop's full height, and a desktop of size 0 gives it
// too.
TEST(OpeningWindowSize, NeverBelowTheMinimum) {
  EXPECT_EQ(openingWindowSize({800, 480}), (PixelSize{640, 480}));
  EXPECT_EQ(openingWindowSize({0, 0}), (PixelSize{640, 480}));
}

// 1900 x 1900 is the telling case: its width fits the first display and its height the second, but
// neither display holds both. The displays have the same area, and the first is the one named.
TEST(WindowTooLarge, AWindowMustFitOneDesktop) {
  const PixelSize twoDisplays[] = {{1920, 1080}, {1080, 1920}};
  struct Case {
    PixelSize window;
    std::optional<PixelSize> refused;  // the largest desktop, named in the refusal
  } cases[] = {
      {{1920, 1080}, std::nullopt},
      {{1000, 1900}, std::nullopt},
      {{1900, 1900}, PixelSize{1920, 1080}},
      {{7680, 4320}, PixelSize{1920, 1080}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windowTooLarge(c.window, twoDisplays), c.refused) << c.window.width << "x" << c.window.height;
  EXPECT_EQ(windowTooLarge({7680, 4320}, {}), std::nullopt) << "no desktop known: the static cap alone holds";
}

TEST(PictureRect, FillsAn4To3Output) {
  EXPECT_EQ(pictureRect({1280, 960}), (PixelRect{0, 0, 1280, 960}));
  EXPECT_EQ(pictureRect({640, 480}), (PixelRect{0, 0, 640, 480}));
}

// 1080 x 4/3 = 1440 columns, and the 480 left over are split into 240 on each side.
TEST(PictureRect, PillarboxesAWideOutput) { EXPECT_EQ(pictureRect({1920, 1080}), (PixelRect{240, 0, 1440, 1080})); }

// 800 x 3/4 = 600 rows, which leaves 200 above and 200 below.
TEST(PictureRect, LetterboxesATallOutput) { EXPECT_EQ(pictureRect({800, 1000}), (PixelRect{0, 200, 800, 600})); }

TEST(PictureRect, RoundsAnOddSizeAndCentres) {
  // 1001 x 3/4 = 750.75 rows.
  EXPECT_EQ(pictureRect({1001, 900}), (PixelRect{0, 74, 1001, 751}));
  // An output without width gives the empty rectangle; its height of 480 is not kept.
  EXPECT_EQ(pictureRect({0, 480}), (PixelRect{}));
}

// Each direction is rounded up by itself: 1440 / 640 = 2.25 gives 3 and 1080 / 200 = 5.4 gives 6.
// An exact fit is not raised, so 1000 rows need 5.
TEST(UpscaleFactors, SmallestWholeFactorsReachingThePicture) {
  constexpr PixelSize unlimited{16384, 16384};
  // 2 x 4.8: the second step shrinks 1000 rows to 960.
  EXPECT_EQ(upscaleFactors({1280, 960}, unlimited), (PixelSize{2, 5}));
  EXPECT_EQ(upscaleFactors({640, 480}, unlimited), (PixelSize{1, 3}));
  EXPECT_EQ(upscaleFactors({1440, 1080}, unlimited), (PixelSize{3, 6}));
  EXPECT_EQ(upscaleFactors({1280, 1000}, unlimited), (PixelSize{2, 5}));
}

// 5120 x 3840 asks for 8 and 20. A 4096 texture holds 6 x 640 = 3840 columns and all 20 x 200 =
// 4000 rows, so only the first factor drops. A factor stays at least 1, even where the texture is
// smaller than the screen.
TEST(UpscaleFactors, LimitedByTheLargestTexture) {
  EXPECT_EQ(upscaleFactors({5120, 3840}, {4096, 4096}), (PixelSize{6, 20}));
  EXPECT_EQ(upscaleFactors({5120, 3840}, {2048, 2048}), (PixelSize{3, 10}));
  EXPECT_EQ(upscaleFactors({100, 100}, {16, 16}), (PixelSize{1, 1}));
}

TEST(PictureModes, NamedAndTakenInTurn) {
  EXPECT_EQ(pictureModeNamed("smooth"), PictureMode::smooth);
  EXPECT_EQ(pictureModeNamed("sharp"), PictureMode::sharp);
  EXPECT_EQ(pictureModeNamed("scanlines"), PictureMode::scanlines);
  EXPECT_EQ(pictureModeNamed("Sharp"), std::nullopt);
  EXPECT_EQ(pictureModeNamed(""), std::nullopt);
  // Each mode must come back from its own name, so a mode added to the list needs a name that
  // reads back.
  for (const PictureMode mode : kPictureModes) EXPECT_EQ(pictureModeNamed(pictureModeName(mode)), mode);
  EXPECT_EQ(nextPictureMode(PictureMode::smooth), PictureMode::sharp);
  EXPECT_EQ(nextPictureMode(PictureMode::sharp), PictureMode::scanlines);
  EXPECT_EQ(nextPictureMode(PictureMode::scanlines), PictureMode::smooth);
}

// Filling 4:3 takes 480 rows for 640 columns, so pixels 480 / 200 = 2.4 times as tall as wide.
// Factors are judged by their distance from that: 5/2 and 7/3 are near it, 5/3 is far.
TEST(SharpFactors, TheLargestWithin4To3ElseTheNearest) {
  struct Case {
    PixelSize output;
    PixelSize factors;
  } cases[] = {
      {{640, 480}, {1, 2}},     // 640 x 400, pixels twice as tall: the nearest
      {{1280, 960}, {2, 4}},    // 1280 x 800: (1, 2) is as near, and smaller
      {{1600, 1200}, {2, 5}},   // 1280 x 1000, pixels 2.5 as tall
      {{1920, 1080}, {2, 5}},   // not 1920 x 1000 (3, 5): far wider than 4:3
      {{2560, 1440}, {3, 7}},   // 1920 x 1400
      {{3200, 2400}, {5, 12}},  // exactly 4:3
      {{3840, 2160}, {4, 10}},  // 2560 x 2000
      {{7680, 4320}, {9, 21}},  // 5760 x 4200
      {{1366, 768}, {1, 2}},    // 640 x 400
      {{500, 100}, {1, 1}},     // smaller than the screen: never below 1 x 1
  };
  for (const Case& c : cases) EXPECT_EQ(sharpFactors(c.output), c.factors) << c.output.width << "x" << c.output.height;
}

TEST(SharpRect, CentredWithBlackAround) {
  EXPECT_EQ(sharpRect({1280, 960}), (PixelRect{0, 80, 1280, 800}));
  EXPECT_EQ(sharpRect({1600, 1200}), (PixelRect{160, 100, 1280, 1000}));
  // Odd remainders round down: 641 / 2 gives 320 and 81 / 2 gives 40, so the spare column and row
  // fall to the right and below.
  EXPECT_EQ(sharpRect({1921, 1081}), (PixelRect{320, 40, 1280, 1000}));
}

TEST(ScanlineLevels, ALitBandAndADarkerGapAtEachEdgeOfARow) {
  // The gap is a third of a row, half at its top and half at its bottom, at
  // half the brightness.
  EXPECT_EQ(scanlineLevels(6), (std::vector<std::uint8_t>{128, 255, 255, 255, 255, 128}));
  // Half a row of gap falls on each edge row, so its level is the mean of 255 and 127.5, which is
  // 191.25. With factor 5 the gap covers 5/6 of an edge row: 42.5 + 106.25 = 148.75, rounded to
  // 149.
  EXPECT_EQ(scanlineLevels(3), (std::vector<std::uint8_t>{191, 255, 191}));
  EXPECT_EQ(scanlineLevels(5), (std::vector<std::uint8_t>{149, 255, 255, 255, 149}));
  EXPECT_EQ(scanlineLevels(1), (std::vector<std::uint8_t>{213}));
  for (const int factor : {3, 5, 6, 12, 22}) {
    const std::vector<std::uint8_t> levels = scanlineLevels(factor);
    double sum = 0;
    for (const std::uint8_t level : levels) sum += level;
    // Five sixths of the brightness stay, whatever the factor.
    EXPECT_NEAR(sum / levels.size() / 255, 5.0 / 6.0, 0.005) << factor;
  }
}

}  // namespace
}  // namespace racetime
