/*
 * Checks the arithmetic that fits a 4:3 picture to desktops, windows and textures, with plain
 * sizes and no window opened. The expected numbers fix how each result is rounded, centred and
 * limited.
 */
#include "platform/picture_geometry.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

TEST(OpeningWindowSize, PreferredSizeWhenTheDesktopHasRoom) {
  EXPECT_EQ(openingWindowSize({1920, 1080}), (PixelSize{1280, 960}));
  EXPECT_EQ(openingWindowSize({3840, 2160}), (PixelSize{1280, 960}));
}

TEST(OpeningWindowSize, ShrinksToFitASmallerDesktopKeeping4To3) {
  // Both heights are 48 rows less than the desktop's: 768 - 48 = 720 and 738 - 48 = 690. The
  // widths follow as 4/3 of them, 960 and 920.
  EXPECT_EQ(openingWindowSize({1366, 768}), (PixelSize{960, 720}));
  EXPECT_EQ(openingWindowSize({1024, 738}), (PixelSize{920, 690}));
}

TEST(OpeningWindowSize, NeverBelowTheMinimum) {
  EXPECT_EQ(openingWindowSize({800, 480}), (PixelSize{640, 480}));
  EXPECT_EQ(openingWindowSize({0, 0}), (PixelSize{640, 480}));
}

TEST(WindowTooLarge, AWindowMustFitOneDesktop) {
  // 1000x1900 fits the second desktop alone, which is enough. 1900x1900 fits neither, though each
  // of its sides would fit on one of them. The two are equal in area, and the refusal names the
  // first.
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

// The width is 1080 x 4/3 = 1440, and half of the remaining 480 columns goes on each side.
TEST(PictureRect, PillarboxesAWideOutput) { EXPECT_EQ(pictureRect({1920, 1080}), (PixelRect{240, 0, 1440, 1080})); }

TEST(PictureRect, LetterboxesATallOutput) { EXPECT_EQ(pictureRect({800, 1000}), (PixelRect{0, 200, 800, 600})); }

// 751 rows leave 149 free; 74 go above the picture and the odd one below. An output without width
// gives an empty rectangle.
TEST(PictureRect, RoundsAnOddSizeAndCentres) {
  // 1001 x 3/4 = 750.75 rows.
  EXPECT_EQ(pictureRect({1001, 900}), (PixelRect{0, 74, 1001, 751}));
  EXPECT_EQ(pictureRect({0, 480}), (PixelRect{}));
}

TEST(UpscaleFactors, SmallestWholeFactorsReachingThePicture) {
  // The factors apply to a picture of 640 by 200 and round up: 1440 / 640 = 2.25 gives 3, and 1080
  // / 200 = 5.4 gives 6.
  constexpr PixelSize unlimited{16384, 16384};
  // 2 x 4.8: the second step shrinks 1000 rows to 960.
  EXPECT_EQ(upscaleFactors({1280, 960}, unlimited), (PixelSize{2, 5}));
  EXPECT_EQ(upscaleFactors({640, 480}, unlimited), (PixelSize{1, 3}));
  EXPECT_EQ(upscaleFactors({1440, 1080}, unlimited), (PixelSize{3, 6}));
  EXPECT_EQ(upscaleFactors({1280, 1000}, unlimited), (PixelSize{2, 5}));
}

TEST(UpscaleFactors, LimitedByTheLargestTexture) {
  // Unlimited factors would be 8 and 20. A limit rounds down, as 4096 / 640 = 6.4 gives 6, but a
  // factor never falls below 1, even where the texture limit is smaller than the picture.
  EXPECT_EQ(upscaleFactors({5120, 3840}, {4096, 4096}), (PixelSize{6, 20}));
  EXPECT_EQ(upscaleFactors({5120, 3840}, {2048, 2048}), (PixelSize{3, 10}));
  EXPECT_EQ(upscaleFactors({100, 100}, {16, 16}), (PixelSize{1, 1}));
}

}  // namespace
}  // namespace racetime
