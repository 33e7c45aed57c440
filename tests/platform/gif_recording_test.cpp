#include "platform/gif_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/time/waits.h"
#include "platform/presenter.h"
#include "support/captured_errors.h"
#include "support/gif_decode.h"
#include "support/test_folder.h"
#include "system/process/broken_pipes.h"

namespace racetime {

// Stands outside the unnamed namespace because GoogleTest finds it through the namespace of
// GifWriting.
void PrintTo(GifWriting writing, std::ostream* out) {
  *out << (writing == GifWriting::atOnce ? "atOnce" : "inBackground");
}

namespace {

constexpr Nanos kMilli = kNanosPerMilli;

// A failed decode marks the test as failed but still returns, so callers check that there are
// frames before using one.
DecodedGif decoded(const std::filesystem::path& path) {
  DecodedGif gif;
  std::string error;
  EXPECT_TRUE(decodeGif(path, gif, error)) << error;
  return gif;
}

// A screen with a bar of `length` pixels on row 100, in colour 10.
Screen barScreen(int length) {
  Screen screen;
  for (int x = 0; x < length; ++x) screen.set(x, 100, 10);
  return screen;
}

class BothWritings : public testing::TestWithParam<GifWriting> {};

TEST_P(BothWritings, AFileIsCompleteWithTheLastPictureAndTheWholeTime) {
  TestFolder folder;
  std::string error;
  auto recording = GifRecording::start(folder.path / "bars.gif", 0, GetParam(), error);
  ASSERT_TRUE(recording) << error;
  // Each bar is one pixel longer than the last, so every picture differs. The last comes at 299 *
  // 50 ms = 14.95 s and stands until 15 s, 1500 hundredths in all.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(recording->present(barScreen(i + 1), i * 50 * kMilli, error)) << error;
  ASSERT_TRUE(recording->finish(15 * kNanosPerSecond, error)) << error;
  const DecodedGif gif = decoded(folder.path / "bars.gif");
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_EQ(gif.delayBefore(gif.frames.size()), 1500);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames.back().canvas).pixels, barScreen(300).pixels);
  // Only writing at once is held to one frame per picture; in the background just the last picture
  // and the total time are checked.
  if (GetParam() == GifWriting::atOnce) {
    EXPECT_EQ(gif.frames.size(), 300u);
  }
}

// Records into `path` as the platforms feed a recording (by the presenter of
// what is shown), 400 pictures or until the recording stops, then ends it:
// what standard error said, and whether the recording failed.
struct Recorded {
  std::string errors;
  bool failed = false;
};
Recorded recordInto(const std::string& path, GifWriting writing) {
  CapturedErrors errors;
  std::string error;
  std::unique_ptr<GifRecording> recording = GifRecording::start(path, 0, writing, error);
  EXPECT_TRUE(recording) << error;
  Presenter presenter(nullptr, kNanosPerDisplayFrame);
  presenter.startRecording(std::move(recording), 0);
  for (int i = 0; i < 400 && presenter.recording(); ++i) {
    Screen screen;
    screen.pixels.fill(static_cast<std::uint8_t>(i % 16));
    presenter.presentWithin(screen, i * 50 * kMilli, i * 50 * kMilli);
  }
  presenter.endRecording(20 * kNanosPerSecond);
  EXPECT_FALSE(presenter.recording());
  return {errors.text.str(), presenter.recordingFailed()};
}

TEST_P(BothWritings, AWriteFailureIsSaidOnceAndEndsTheRecording) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Recorded recorded = recordInto("/dev/full", GetParam());
  EXPECT_TRUE(recorded.failed);
  EXPECT_EQ(recorded.errors, "racetime: the recording stopped: /dev/full: no space left on device\n");
}

// A pipe whose reader has gone, as the programs meet it (SIGPIPE ignored):
// the writer, the window's thread included, says it once and the recording
// is over; nothing else ends.
TEST_P(BothWritings, APipeWhoseReaderHasGoneEndsTheRecordingOnly) {
  ignoreBrokenPipes();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  const std::string path = "/dev/fd/" + std::to_string(pipeEnds[1]);
  const Recorded recorded = recordInto(path, GetParam());
  ::close(pipeEnds[1]);
  EXPECT_TRUE(recorded.failed);
  EXPECT_EQ(recorded.errors, "racetime: the recording stopped: " + path + ": broken pipe\n");
}

TEST_P(BothWritings, AnUnwritablePathIsSaidAtTheStart) {
  TestFolder folder;
  std::string error;
  EXPECT_FALSE(GifRecording::start(folder.path / "no-such-folder" / "a.gif", 0, GetParam(), error));
  EXPECT_EQ(error, "cannot record into " + (folder.path / "no-such-folder" / "a.gif").string() +
                       ": no such file or directory");
}

INSTANTIATE_TEST_SUITE_P(GifRecording, BothWritings, testing::Values(GifWriting::atOnce, GifWriting::inBackground),
                         [](const auto& writing) {
                           // GoogleTest puts these names into the test names, where only letters,
                           // digits and underscores may stand.
                           return std::string(writing.param == GifWriting::atOnce ? "AtOnce" : "InBackground");
                         });

// The writer thread (`make tsan` runs these under ThreadSanitizer): pictures
// queued faster than they are written, the end, and a write failure met by
// the thread.

// A screen that differs from the one before at every length, for the writer
// thread to keep up with.
Screen changingScreen(int length) {
  Screen screen;
  // The bar wraps to nothing at 640, so the pixel at the top left changes as well: neighbouring
  // lengths never have the same remainder by 16.
  for (int x = 0; x < length % kScreenWidth; ++x) screen.set(x, 100, 10);
  screen.set(0, 0, length % 16);
  return screen;
}

TEST(GifRecordingThreads, PicturesFasterThanTheWriterEndInACompleteFile) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("racetime-gif-threads-" + std::to_string(::getpid()) + ".gif");
  std::string error;
  auto recording = GifRecording::start(path, 3, GifWriting::inBackground, error);
  ASSERT_TRUE(recording) << error;
  // No waiting between the calls: the 1 ms steps are only the pictures' times, and scale 3 gives
  // the writer more pixels per picture.
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(recording->present(changingScreen(i + 1), i * kNanosPerMilli, error));
  EXPECT_TRUE(recording->finish(kNanosPerSecond, error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

TEST(GifRecordingThreads, AFailureInTheWriterEndsTheRecording) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  auto recording = GifRecording::start("/dev/full", 0, GifWriting::inBackground, error);
  ASSERT_TRUE(recording) << error;
  bool refused = false;
  for (int i = 0; i < 2000 && !refused; ++i) {
    Screen screen;
    screen.pixels.fill(static_cast<std::uint8_t>(i % 16));
    refused = !recording->present(screen, i * 50 * kNanosPerMilli, error);
  }
  // The failure is met by a later present or by the end.
  const bool finished = recording->finish(200 * kNanosPerSecond, error);
  EXPECT_TRUE(refused || !finished);
}

}  // namespace
}  // namespace racetime
