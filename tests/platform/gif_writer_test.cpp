/*
 * Records made-up screens with GifWriter and checks the GIF that comes out, mostly by decoding it
 * again. The calls run in a fixed order: start, present for each picture with its moment, then
 * finish with the end time, which settles how long the last picture stands. Moments go in as
 * nanoseconds, while the decoded delays are in hundredths of a second, and much of the file is
 * about the rounding between them. Other tests cover the stored rectangle, scaling, the replacing
 * of an old file, write failures and recordings kept in memory.
 */
#include "platform/gif_writer.h"

#include <gtest/gtest.h>

#include "support/gif_decode.h"
#include "support/noise_screen.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

constexpr Nanos kMilli = kNanosPerMilli;

// All four bounds are inclusive, so 100 to 109 is ten columns wide. The rest of the screen stays
// blank.
Screen screenWithBox(int left, int top, int right, int bottom, int colour) {
  Screen screen;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) screen.set(x, y, colour);
  return screen;
}

DecodedGif decoded(const std::filesystem::path& path) {
  DecodedGif gif;
  std::string error;
  // An EXPECT, since ASSERT macros cannot be used in a function that returns a value. The test
  // goes on after a failure, so callers assert the number of frames before they index them.
  EXPECT_TRUE(decodeGif(path, gif, error)) << error;
  return gif;
}

// Records `pictures` presented at `moments`, finished at `end`.
DecodedGif recordPictures(const std::filesystem::path& path, const std::vector<Screen>& pictures,
                          const std::vector<Nanos>& moments, Nanos end, int scale = 0) {
  std::string error;
  auto recording = GifWriter::start(path, scale, error);
  EXPECT_TRUE(recording) << error;
  for (std::size_t i = 0; i < pictures.size(); ++i)
    EXPECT_TRUE(recording->present(pictures[i], moments[i], error)) << error;
  EXPECT_TRUE(recording->finish(end, error)) << error;
  // Decoding has to wait for finish, which is what puts the complete file in place.
  return decoded(path);
}

TEST(GifPixelSize, IsNColumnsByTheNearestWholeNumberTo2Point4NRows) {
  struct Case {
    int scale, columns, rows;
  };
  // Rounding goes both ways: 3 * 2.4 = 7.2 gives 7 rows and 4 * 2.4 = 9.6 gives 10. Scale 0 is a
  // case of its own, one file pixel for each screen pixel without the 2.4 stretch.
  for (const Case& c :
       {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 2, 5}, Case{3, 3, 7}, Case{4, 4, 10}, Case{5, 5, 12}, Case{10, 10, 24}}) {
    const GifPixelSize size = gifPixelSize(c.scale);
    EXPECT_EQ(size.columns, c.columns) << c.scale;
    EXPECT_EQ(size.rows, c.rows) << c.scale;
  }
}

TEST(GifWriter, HasThePaletteAsGlobalColoursAndStoresOnlyTheChangedRectangle) {
  TestFolder folder;
  const Screen blank;
  const Screen box = screenWithBox(100, 20, 109, 29, 14);
  Screen boxAndDot = box;
  // The dot is the last pixel of the screen, so its rectangle touches the right and bottom edges.
  boxAndDot.set(639, 199, 9);
  const DecodedGif gif = recordPictures(folder.path / "a.gif", {blank, blank, box, box, boxAndDot},
                                        {0, 50 * kMilli, 100 * kMilli, 150 * kMilli, 200 * kMilli}, 500 * kMilli);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 200);
  ASSERT_EQ(gif.colours.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(gif.colours[i].r, kPalette[i].r) << i;
    EXPECT_EQ(gif.colours[i].g, kPalette[i].g) << i;
    EXPECT_EQ(gif.colours[i].b, kPalette[i].b) << i;
  }
  EXPECT_EQ(gif.loops, 0);  // for ever
  // The unchanged pictures at 50 and 150 ms add no frame.
  ASSERT_EQ(gif.frames.size(), 3u);
  struct Expected {
    int left, top, width, height, delay;
  };
  // The delays run to the next picture that differs: blank from 0 to 100 ms, the box from 100 to
  // 200 ms, and the dot from 200 ms to the end at 500 ms, which is 10, 10 and 30 hundredths.
  const Expected expected[] = {{0, 0, 640, 200, 10}, {100, 20, 10, 10, 10}, {639, 199, 1, 1, 30}};
  const Screen* screens[] = {&blank, &box, &boxAndDot};
  for (int i = 0; i < 3; ++i) {
    const DecodedFrame& frame = gif.frames[i];
    EXPECT_EQ(frame.left, expected[i].left) << i;
    EXPECT_EQ(frame.top, expected[i].top) << i;
    EXPECT_EQ(frame.width, expected[i].width) << i;
    EXPECT_EQ(frame.height, expected[i].height) << i;
    EXPECT_EQ(frame.delay, expected[i].delay) << i;
    // Disposal 1 leaves the frame in place for the next to be drawn over. Storing only the changed
    // rectangle depends on it.
    EXPECT_EQ(frame.disposal, 1) << i;
    EXPECT_FALSE(frame.transparent) << i;
    // The canvas is what a viewer sees once the frame is drawn, so it is compared with the whole
    // screen and not just the stored rectangle.
    EXPECT_EQ(DecodedGif::screenOf(frame.canvas).pixels, screens[i]->pixels) << i;
  }
}

TEST(GifWriter, DelaysCarryTheirRemaindersSoALongRecordingDoesNotDrift) {
  // Pictures 1/30 s apart: 3.33 hundredths each, for 100 s.
  TestFolder folder;
  const std::filesystem::path path = folder.path / "long.gif";
  std::string error;
  auto recording = GifWriter::start(path, 0, error);
  ASSERT_TRUE(recording) << error;
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    // The dot moves one column each time and its colour runs from 1 to 15, never the blank 0. Each
    // picture therefore differs from the one before, and none is dropped as unchanged.
    const Screen picture = screenWithBox(i % 640, 0, i % 640, 0, 1 + i % 15);
    // Multiplying before dividing keeps each moment within a nanosecond of its true place, so the
    // input itself does not drift.
    ASSERT_TRUE(recording->present(picture, kNanosPerSecond * i / 30, error)) << error;
  }
  ASSERT_TRUE(recording->finish(kNanosPerSecond * count / 30, error)) << error;
  DecodedGif gif;
  ASSERT_TRUE(decodeGif(path, gif, error, false)) << error;
  ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(count));
  // 3000 pictures at 30 a second last 100 s. Rounding each delay by itself to 3 would add up to
  // 9000, ten seconds short.
  EXPECT_EQ(gif.delayBefore(gif.frames.size()), 10000);
  for (int i = 0; i < count; ++i) {
    EXPECT_GE(gif.frames[i].delay, 3) << i;
    EXPECT_LE(gif.frames[i].delay, 4) << i;
    // Each picture starts at its own moment, rounded to the hundredth.
    EXPECT_EQ(gif.delayBefore(i), (i * 100 + 15) / 30) << i;
  }
}

TEST(GifWriter, APictureReplacedWithinTheShortestDelayGivesWayToTheNext) {
  // Browsers show delays of 0 and 1 hundredth as 10: a picture that stands
  // for less than 2 hundredths is taken over by the one after it, and the
  // time stays the same.
  TestFolder folder;
  const Screen a = screenWithBox(0, 0, 9, 9, 4), b = screenWithBox(0, 0, 9, 9, 5), c = screenWithBox(0, 0, 9, 9, 6);
  const Screen d = screenWithBox(0, 0, 9, 9, 7);
  // In hundredths, b arrives at about 1, too soon after a, and takes over its start at 0. Then c
  // comes at 2, d at 4 and the end at 10, which leaves delays of 2, 2 and 6 and the full length of
  // 10.
  const DecodedGif gif =
      recordPictures(folder.path / "short.gif", {a, b, c, d}, {0, 14 * kMilli, 20 * kMilli, 40 * kMilli}, 100 * kMilli);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames[0].canvas).pixels, b.pixels);  // a gave way to b
  EXPECT_EQ(gif.frames[0].delay, 2);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames[1].canvas).pixels, c.pixels);
  EXPECT_EQ(gif.frames[1].delay, 2);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames[2].canvas).pixels, d.pixels);
  EXPECT_EQ(gif.frames[2].delay, 6);
}

TEST(GifWriter, APictureBackWithinTheShortestDelayCarriesItsTimeOnOnePixel) {
  TestFolder folder;
  const Screen a = screenWithBox(0, 0, 9, 9, 4), b = screenWithBox(20, 20, 29, 29, 5);
  const DecodedGif gif = recordPictures(folder.path / "back.gif", {a, b, a, b},
                                        {0, 100 * kMilli, 300 * kMilli, 305 * kMilli}, 400 * kMilli);
  // b at 10, then a at 30 gives way to b again at 30.5: b stands on.
  ASSERT_EQ(gif.frames.size(), 3u);
  // The screen still shows b, so nothing has to be redrawn, but the time from 30 to 40 hundredths
  // needs a frame to carry it. The smallest possible one does.
  EXPECT_EQ(gif.frames[2].width, 1);
  EXPECT_EQ(gif.frames[2].height, 1);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames[2].canvas).pixels, b.pixels);
  EXPECT_EQ(gif.delayBefore(3), 40);
}

TEST(GifWriter, APictureLongerThanTheLongestDelayGoesOnInFramesThatChangeNothing) {
  TestFolder folder;
  const Screen a = screenWithBox(0, 0, 9, 9, 4), b = screenWithBox(0, 0, 9, 9, 5);
  const DecodedGif gif =
      recordPictures(folder.path / "idle.gif", {a, b}, {0, 1000 * kNanosPerSecond}, 1001 * kNanosPerSecond);
  ASSERT_EQ(gif.frames.size(), 3u);
  // A GIF stores a delay in 16 bits, so 65535 hundredths, or 655.35 s, is the most one frame can
  // hold. The 1000 s of picture a are split into 65535 and 34465.
  EXPECT_EQ(gif.frames[0].delay, 65535);
  EXPECT_EQ(gif.frames[1].delay, 100000 - 65535);
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 1);
  // The one-pixel frame repeats the colour already there, so a viewer sees no change when it
  // begins.
  EXPECT_EQ(gif.frames[1].canvas, gif.frames[0].canvas);
  EXPECT_EQ(gif.frames[2].delay, 100);
}

TEST(GifWriter, ScaleNMakesEachScreenPixelNColumnsByRoundOf2Point4NRows) {
  TestFolder folder;
  Screen a;
  Screen b = a;
  b.set(639, 199, 12);
  // Two changed pixels far apart are stored as one rectangle that encloses both, from column 3 to
  // 639 and from row 1 to 199.
  b.set(3, 1, 9);
  const DecodedGif gif = recordPictures(folder.path / "scaled.gif", {a, b}, {0, 100 * kMilli}, 200 * kMilli, 2);
  EXPECT_EQ(gif.width, 1280);
  EXPECT_EQ(gif.height, 1000);
  ASSERT_EQ(gif.frames.size(), 2u);
  // At scale 2 a screen pixel is 2 columns by 5 rows: the left edge is 3 * 2 = 6, the top 1 * 5 =
  // 5, the width 637 * 2 = 1274 and the height 199 * 5 = 995.
  EXPECT_EQ(gif.frames[1].left, 6);
  EXPECT_EQ(gif.frames[1].top, 5);
  EXPECT_EQ(gif.frames[1].width, 1274);
  EXPECT_EQ(gif.frames[1].height, 995);
  const std::vector<std::uint8_t>& canvas = gif.frames[1].canvas;
  // Dividing by 2 and by 5 leads each file pixel back to its screen pixel. The ASSERT stops at the
  // first wrong one out of 1,280,000.
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(canvas[y * 1280 + x], b.at(x / 2, y / 5)) << x << "," << y;
}

TEST(GifWriter, TheFileAppearsWhenFinishedInTheFileALinkLeadsTo) {
  TestFolder folder;
  writeFileBytes(folder.path / "old.gif", "old");
  // The link's target is relative, so it is resolved from the folder that holds the link and not
  // from the working folder.
  std::filesystem::create_symlink("old.gif", folder.path / "race.gif");
  std::string error;
  auto writer = GifWriter::start(folder.path / "race.gif", 0, error);
  ASSERT_TRUE(writer) << error;
  ASSERT_TRUE(writer->present(screenWithBox(0, 0, 9, 9, 4), 0, error)) << error;
  EXPECT_EQ(readFileBytes(folder.path / "old.gif"), "old");  // not yet replaced
  ASSERT_TRUE(writer->finish(100 * kMilli, error)) << error;
  // The new recording has to go into old.gif with the link left as a link. Putting the file in the
  // link's own place would leave the old bytes behind in old.gif.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path / "race.gif"));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"old.gif", "race.gif"}));
  EXPECT_EQ(decoded(folder.path / "old.gif").frames.size(), 1u);
}

TEST(GifWriter, AFullDiskFailsTheWriteThatMeetsItAndNothingAfter) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  // On Linux /dev/full can be opened but refuses each write for lack of space, so start succeeds
  // and the failure comes later.
  auto writer = GifWriter::start("/dev/full", 0, error);
  ASSERT_TRUE(writer) << error;
  int failures = 0;
  for (int i = 0; i < 200; ++i)
    if (!writer->present(screenWithBox(0, 0, 639, 199, i % 16), i * 50 * kMilli, error)) ++failures;
  if (!writer->finish(20 * kNanosPerSecond, error)) ++failures;
  // Exactly one call reports the failure. Those after it, finish included, return true and leave
  // the error text as it was, so a caller that goes on does not repeat the message.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(error, "the recording stopped: /dev/full: no space left on device");
}

TEST(GifWriter, InMemoryHoldsTheBytesTheFileWouldHold) {
  TestFolder folder;
  const std::vector<Screen> pictures = {Screen{}, screenWithBox(100, 20, 109, 29, 14), screenWithBox(0, 0, 639, 9, 3)};
  const std::vector<Nanos> moments = {0, 100 * kMilli, 250 * kMilli};
  recordPictures(folder.path / "file.gif", pictures, moments, 900 * kMilli, 2);
  std::string error;
  auto writer = GifWriter::startInMemory("race.gif", 2, std::size_t{1} << 20, error);
  ASSERT_TRUE(writer) << error;
  for (std::size_t i = 0; i < pictures.size(); ++i)
    ASSERT_TRUE(writer->present(pictures[i], moments[i], error)) << error;
  ASSERT_TRUE(writer->finish(900 * kMilli, error)) << error;
  EXPECT_EQ(writer->bytes(), readFileBytes(folder.path / "file.gif"));
  // takeBytes hands the recording over and leaves the writer empty, so bytes() has to be compared
  // first.
  EXPECT_EQ(writer->takeBytes(), readFileBytes(folder.path / "file.gif"));
  EXPECT_TRUE(writer->bytes().empty());
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"file.gif"}));  // nothing written beside it
}

TEST(GifWriter, InMemoryStopsAtThePictureThatWouldPassTheLimit) {
  struct Case {
    std::size_t limit;
    const char* said;
  };
  // The message gives the limit in MiB for 1 << 20 and in plain bytes for 20000, so both wordings
  // are checked.
  for (const Case& c : {Case{20000, "20000 bytes"}, Case{std::size_t{1} << 20, "1 MiB"}}) {
    std::string error;
    auto writer = GifWriter::startInMemory("race.gif", 1, c.limit, error);
    ASSERT_TRUE(writer) << error;
    // Pictures that compress badly: noise, new in every frame.
    std::uint32_t noise = 1;
    int presented = 0;
    for (; presented < 400; ++presented)
      if (!writer->present(noiseScreen(noise), presented * 50 * kMilli, error)) break;
    EXPECT_LT(presented, 400) << c.said;
    EXPECT_EQ(error,
              std::string("the recording stopped: race.gif: longer than the ") + c.said + " a recording is kept in");
    // The picture that would pass the limit is refused before its bytes are kept, so what is held
    // after the failure still fits.
    EXPECT_LE(writer->bytes().size(), c.limit);
  }
}

TEST(GifWriter, ARecordingThatSawNoPictureHoldsTheBlankScreen) {
  TestFolder folder;
  // With no picture and an end at 0, finish still has to write one frame.
  const DecodedGif gif = recordPictures(folder.path / "empty.gif", {}, {}, 0);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames[0].canvas).pixels, Screen{}.pixels);
}

}  // namespace
}  // namespace racetime
