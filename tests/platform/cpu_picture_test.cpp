/*
 * Draws screens of palette colours into plain memory with CpuPicture and checks the resulting
 * 32-bit pixels. A test fills a Screen, makes an Output of a window size, calls draw with the rows
 * that changed, and compares the buffer with values worked out from pictureRect or sharpRect and
 * the palette. CpuPicture writes into a buffer the caller owns, so a partial draw is right only
 * when the buffer still holds the draw before it. Two tests check that by comparing a whole draw
 * followed by a partial one with a single whole draw by a new CpuPicture.
 */
#include "platform/cpu_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace racetime {
namespace {

// Red is shifted by 16, green by 8 and blue by 0, and no constant bits are added, so the top byte
// of a pixel stays 0. xrgb() packs its expected values the same way, and the two must change
// together.
constexpr PixelLayout kXrgb{16, 8, 0, 0};

struct Output {
  // The filler is neither black nor a palette colour in this layout, so a pixel that draw leaves
  // untouched counts as wrong, even in the black border.
  explicit Output(PixelSize of) : size(of), pixels(static_cast<std::size_t>(of.width) * of.height, 0xDEADBEEF) {}
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  // In bytes, with no padding between rows: 1280 columns give 5120. at() relies on this when it
  // steps by the width alone.
  int pitch() const { return size.width * 4; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size.width + x]; }
  PixelSize size;
  std::vector<std::uint32_t> pixels;
};

// Red 170, 0, 0 becomes 0x00AA0000, and bright white 0x00FFFFFF.
std::uint32_t xrgb(int colour) {
  const Rgb& c = kPalette[static_cast<std::size_t>(colour)];
  return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// Calling set() without an index marks each row as changed, which asks for a whole draw.
ChangedRows allRows() { return ChangedRows{}.set(); }

std::string named(PixelSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Window sizes: 4:3 with whole-number factors, 4:3 with smoothing in both
// directions, wide, tall, the smallest.
const PixelSize kOutputs[] = {{1280, 960}, {1600, 1200}, {1000, 700}, {1920, 1080}, {800, 1000}, {640, 480}};

TEST(CpuPicture, AOneColourScreenIsThatColourInThePictureAndBlackAround) {
  Screen screen;
  screen.pixels.fill(14);
  for (const PixelSize size : kOutputs) {
    Output out(size);
    CpuPicture picture(size, kXrgb);
    const std::vector<RowRun> runs = picture.draw(screen, allRows(), out.bytes(), out.pitch());
    // One run from row 0 over the full window height: a whole draw reports the black border rows
    // as well as the picture.
    EXPECT_EQ(runs, (std::vector<RowRun>{{0, size.height}})) << named(size);
    const PixelRect rect = pictureRect(size);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        // Wrong pixels are counted and checked once per size, because an expectation for each
        // pixel could print two million failures at 1920 x 1080.
        wrong += out.at(x, y) != (inside ? xrgb(14) : 0u);
      }
    EXPECT_EQ(wrong, 0) << named(size);
  }
}

TEST(CpuPicture, ThePicturesCornersAreTheScreensCorners) {
  Screen screen;
  // Each corner gets a block of 8 x 8 screen pixels, not a single one, so that smoothing at the
  // outermost picture pixel has only the same colour to mix with.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      screen.set(x, y, 1);
      screen.set(kScreenWidth - 1 - x, y, 2);
      screen.set(x, kScreenHeight - 1 - y, 3);
      screen.set(kScreenWidth - 1 - x, kScreenHeight - 1 - y, 4);
    }
  for (const PixelSize size : kOutputs) {
    Output out(size);
    CpuPicture picture(size, kXrgb);
    picture.draw(screen, allRows(), out.bytes(), out.pitch());
    const PixelRect r = pictureRect(size);
    EXPECT_EQ(out.at(r.x, r.y), xrgb(1)) << named(size);
    EXPECT_EQ(out.at(r.x + r.width - 1, r.y), xrgb(2)) << named(size);
    EXPECT_EQ(out.at(r.x, r.y + r.height - 1), xrgb(3)) << named(size);
    EXPECT_EQ(out.at(r.x + r.width - 1, r.y + r.height - 1), xrgb(4)) << named(size);
  }
}

TEST(CpuPicture, DrawingTheChangedRowsGivesThePictureOfAWholeDraw) {
  // The seed is fixed and the standard defines the generator's sequence, so each run draws the
  // same screens.
  std::mt19937 random(20240131);
  Screen before;
  for (auto& pixel : before.pixels) pixel = static_cast<std::uint8_t>(random() % 16);
  Screen after = before;
  ChangedRows changed;
  // The first and last rows test the clipping at the picture's edges, and 57 with 58 tests that
  // neighbouring rows are joined into one run.
  for (const int y : {0, 57, 58, 120, 199}) {
    changed.set(static_cast<std::size_t>(y));
    for (int x = 0; x < kScreenWidth; x += 3) after.set(x, y, static_cast<int>(random() % 16));
  }
  for (const PixelSize size : kOutputs) {
    Output drawnTwice(size), drawnOnce(size);
    CpuPicture picture(size, kXrgb);
    picture.draw(before, allRows(), drawnTwice.bytes(), drawnTwice.pitch());
    // This goes over the buffer of the first draw. Rows outside the returned runs have to stand as
    // they were, and smoothed rows that mix a changed screen row with an unchanged one have to be
    // drawn again.
    const std::vector<RowRun> runs = picture.draw(after, changed, drawnTwice.bytes(), drawnTwice.pitch());
    CpuPicture fresh(size, kXrgb);
    fresh.draw(after, allRows(), drawnOnce.bytes(), drawnOnce.pitch());
    EXPECT_EQ(drawnTwice.pixels, drawnOnce.pixels) << named(size);
    // Rows 57 and 58 lie together: four runs, each a few rows deep.
    ASSERT_EQ(runs.size(), 4u) << named(size);
    int rows = 0;
    for (const RowRun& run : runs) rows += run.height;
    const double rowsPerScreenRow = static_cast<double>(pictureRect(size).height) / kScreenHeight;
    // Allows each of the five changed rows its own height and two more for smoothing at its edges.
    // At 1600 x 1200 a screen row is 6 rows high, so at most 5 * 8 = 40 of the 1200 rows may be
    // redrawn.
    EXPECT_LE(rows, static_cast<int>(5 * (rowsPerScreenRow + 2))) << named(size);
  }
}

TEST(CpuPicture, AnEdgeIsSmoothedOnlyWhereThePictureFallsBetweenScreenPixels) {
  // Blue, and bright white from column 321 on, at 1600 x 1200: the screen
  // upscaled three times to 1920 columns, then smoothed to 1600. The picture's
  // column 802 falls between the upscaled columns 962 and 963, the last blue
  // and the first white.
  Screen screen;
  screen.pixels.fill(1);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 321; x < kScreenWidth; ++x) screen.set(x, y, 15);
  const PixelSize size{1600, 1200};
  Output out(size);
  CpuPicture(size, kXrgb).draw(screen, allRows(), out.bytes(), out.pitch());
  std::vector<std::uint32_t> mixed;
  for (int x = 0; x < size.width; ++x) {
    // The screen is the same in each row, so one row from the middle stands for the picture.
    const std::uint32_t pixel = out.at(x, 600);
    if (pixel != xrgb(1) && pixel != xrgb(15)) mixed.push_back(pixel);
    // Between columns 795 and 805 the pixel is compared with itself and passes. That stretch is
    // judged by the count of mixed pixels below.
    EXPECT_EQ(pixel, x < 795 ? xrgb(1) : x > 805 ? xrgb(15) : pixel) << "column " << x;
  }
  ASSERT_EQ(mixed.size(), 1u) << "column 802 alone";
  for (const std::uint32_t pixel : mixed) {
    // Blue has neither red nor green and white has both in full, so any mix of the two holds equal
    // amounts of them.
    EXPECT_EQ(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF) << "red and green rise together";
    EXPECT_GT(pixel & 0xFF, 170u) << "blue between its two levels";
  }
}

TEST(CpuPicture, ChannelsGoWhereThePixelLayoutSays) {
  Screen screen;
  screen.pixels.fill(4);  // red: 170, 0, 0
  const PixelSize size{640, 480};
  Output out(size);
  // Here red goes to the lowest byte and blue to bits 16 to 23, the reverse of kXrgb, and the
  // fourth value is set in the pixel as constant bits. Red 170 is 0xAA, which gives 0xFF0000AA.
  CpuPicture(size, PixelLayout{0, 8, 16, 0xFF000000}).draw(screen, allRows(), out.bytes(), out.pitch());
  EXPECT_EQ(out.at(320, 240), 0xFF0000AAu);
}

// The same seed gives the same screen, with colours from 0 to 15.
Screen randomScreen(unsigned seed) {
  std::mt19937 random(seed);
  Screen screen;
  for (auto& pixel : screen.pixels) pixel = static_cast<std::uint8_t>(random() % 16);
  return screen;
}

TEST(CpuPicture, SharpIsEachScreenPixelASquareEdgedBlockAndBlackAround) {
  const Screen screen = randomScreen(7);
  for (const PixelSize size : kOutputs) {
    Output out(size);
    CpuPicture(size, kXrgb, PictureMode::sharp).draw(screen, allRows(), out.bytes(), out.pitch());
    const PixelRect rect = sharpRect(size);
    const PixelSize factors = sharpFactors(size);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        const std::uint32_t expected =
            inside ? xrgb(screen.at((x - rect.x) / factors.width, (y - rect.y) / factors.height)) : 0u;
        wrong += out.at(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << named(size);
  }
}

TEST(CpuPicture, ScanLinesDarkenTheGapsBetweenRowsAndLeaveTheBandsLit) {
  Screen screen;
  screen.pixels.fill(15);  // bright white: 255, 255, 255
  for (const PixelSize size : {PixelSize{1280, 960}, PixelSize{1600, 1200}, PixelSize{640, 480}}) {
    Output out(size);
    CpuPicture(size, kXrgb, PictureMode::scanlines).draw(screen, allRows(), out.bytes(), out.pitch());
    const PixelRect rect = pictureRect(size);
    double sum = 0;
    int darkest = 255, lit = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      // The screen is one colour and scan lines vary only from row to row, so the middle column is
      // enough.
      const std::uint32_t pixel = out.at(rect.x + rect.width / 2, y);
      const int red = static_cast<int>(pixel >> 16 & 0xFF);
      // Multiplying by 0x010101 copies the red value into all three channels: 128 becomes
      // 0x808080.
      EXPECT_EQ(pixel, static_cast<std::uint32_t>(red * 0x010101)) << named(size) << " row " << y << ": grey";
      sum += red;
      darkest = std::min(darkest, red);
      lit += red == 255;
    }
    // With six rows to a screen row, two at half brightness and four in full, the mean is (2 * 0.5
    // + 4) / 6 = 5/6. Smoothing to other sizes should spread the dark rows but keep the mean.
    EXPECT_NEAR(sum / rect.height / 255, 5.0 / 6.0, 0.02) << named(size);
    EXPECT_LT(darkest, 220) << named(size);
    // At 640 x 480, 2.4 rows a screen row, no row is wholly in a band.
    if (size.height > 480) {
      EXPECT_GT(lit, rect.height / 3) << named(size);
    }
  }
  // At 1600 x 1200 six rows a screen row, and nothing smoothed down: the
  // first and last of each at half the brightness, the four between lit.
  Output out({1600, 1200});
  CpuPicture({1600, 1200}, kXrgb, PictureMode::scanlines).draw(screen, allRows(), out.bytes(), out.pitch());
  // Rows 5 and 6 are both dark, the last of one screen row and the first of the next, so a gap is
  // two rows thick. Half of 255 is rounded up to 128.
  for (int y = 0; y < 12; ++y) EXPECT_EQ(out.at(800, y) & 0xFF, y % 6 == 0 || y % 6 == 5 ? 128u : 255u) << y;
}

TEST(CpuPicture, InEveryModeDrawingTheChangedRowsGivesThePictureOfAWholeDraw) {
  const Screen before = randomScreen(11);
  Screen after = before;
  ChangedRows changed;
  for (const int y : {0, 3, 99, 100, 101, 199}) {
    changed.set(static_cast<std::size_t>(y));
    // Adding 1 modulo 16 gives a different colour each time, so each touched pixel really changes,
    // which a random new colour would not ensure.
    for (int x = 1; x < kScreenWidth; x += 5) after.set(x, y, (after.at(x, y) + 1) % 16);
  }
  for (const PictureMode mode : kPictureModes)
    for (const PixelSize size : kOutputs) {
      Output drawnTwice(size), drawnOnce(size);
      CpuPicture picture(size, kXrgb, mode);
      picture.draw(before, allRows(), drawnTwice.bytes(), drawnTwice.pitch());
      picture.draw(after, changed, drawnTwice.bytes(), drawnTwice.pitch());
      // The temporary CpuPicture may go at the end of the statement, as the pixels are in
      // drawnOnce.
      CpuPicture(size, kXrgb, mode).draw(after, allRows(), drawnOnce.bytes(), drawnOnce.pitch());
      EXPECT_EQ(drawnTwice.pixels, drawnOnce.pixels) << pictureModeName(mode) << " " << named(size);
    }
}

}  // namespace
}  // namespace racetime
