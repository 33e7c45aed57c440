#include "platform/gif_recording.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "console/text/screen_text.h"
#include "app/main_flow.h"
#include "support/gif_decode.h"
#include "support/test_console.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

constexpr Nanos kMilli = kNanosPerMilli;

// Standard error as a string while it lives.
struct CapturedErrors {
  CapturedErrors() : old(std::cerr.rdbuf(text.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(old); }
  std::stringstream text;
  std::streambuf* old;
};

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
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(recording->present(barScreen(i + 1), i * 50 * kMilli, error)) << error;
  ASSERT_TRUE(recording->finish(15 * kNanosPerSecond, error)) << error;
  const DecodedGif gif = decoded(folder.path / "bars.gif");
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_EQ(gif.delayBefore(gif.frames.size()), 1500);
  EXPECT_EQ(DecodedGif::screenOf(gif.frames.back().canvas).pixels, barScreen(300).pixels);
  if (GetParam() == GifWriting::atOnce) {
    EXPECT_EQ(gif.frames.size(), 300u);
  }
}

TEST_P(BothWritings, AWriteFailureIsSaidOnceAndEndsTheRecording) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CapturedErrors errors;
  std::string error;
  std::unique_ptr<GifRecording> recording = GifRecording::start("/dev/full", 0, GetParam(), error);
  ASSERT_TRUE(recording) << error;
  for (int i = 0; i < 400 && recording; ++i) {
    Screen screen;
    screen.pixels.fill(static_cast<std::uint8_t>(i % 16));
    recordPicture(recording, screen, i * 50 * kMilli);
  }
  endRecording(recording, 20 * kNanosPerSecond);
  EXPECT_FALSE(recording);
  EXPECT_EQ(errors.text.str(), "racetime: the recording stopped: /dev/full: no space left on device\n");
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
                           return std::string(writing.param == GifWriting::atOnce ? "AtOnce" : "InBackground");
                         });

// A headless platform that notes the moments the recording is checked
// against: the first wait, each idle point and each long timed wait (a race
// pass) with its screen, the end.
struct NotingPlatform : HeadlessPlatform {
  using HeadlessPlatform::HeadlessPlatform;
  struct Seen {
    Screen screen;
    Nanos moment;
  };
  void waitForInput(const Screen& screen) override {
    noteFirst();
    const int before = idlePoints();
    const Nanos moment = now();
    try {
      HeadlessPlatform::waitForInput(screen);
    } catch (...) {
      if (idlePoints() > before) idle.push_back({screen, moment});
      throw;
    }
    if (idlePoints() > before) idle.push_back({screen, moment});
  }
  void sleepUntil(const Screen& screen, Nanos deadline) override {
    noteFirst();
    if (deadline - now() >= kLongWait) slept.push_back({screen, now()});
    HeadlessPlatform::sleepUntil(screen, deadline);
  }
  void finish(const Screen& screen) override {
    end = now();
    HeadlessPlatform::finish(screen);
  }
  void noteFirst() {
    if (first < 0) first = now();
  }
  // Long enough for its picture to be in view two hundredths after it began.
  static constexpr Nanos kLongWait = 40 * kMilli;
  std::vector<Seen> idle, slept;
  Nanos first = -1, end = -1;
};

std::int64_t hundredths(Nanos span) { return (span + 5 * kMilli) / (10 * kMilli); }

// Runs the whole program on `platform` with `folder` as the working folder.
int runIn(const std::filesystem::path& folder, HeadlessPlatform& platform) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  int status = -1;
  {
    Console console(platform);
    status = runProgram(console);
  }
  std::filesystem::current_path(old);
  return status;
}

TEST(HeadlessRecording, FramesShowTheScreensOfIdlePointsAndRacePassesAtTheirMomentsAndDelaysAddUpToTheRun) {
  TestFolder folder;
  // The help screen, then a Medium race of sample cars 1 and 2 and its result.
  HeadlessOptions options = TestConsole::withKeys("TH{Esc}S1{Enter}S2{Enter}xx{at 40}xE");
  options.recording.path = folder.path / "run.gif";
  NotingPlatform platform(std::move(options));
  EXPECT_EQ(runIn(folder.path, platform), 0);
  ASSERT_GE(platform.idle.size(), 10u);
  int raceResults = 0;
  for (const auto& idle : platform.idle)
    raceResults += readScreenText(idle.screen).find("PRESS ANY KEY TO CONTINUE") != std::string::npos;
  EXPECT_EQ(raceResults, 1);
  const DecodedGif gif = decoded(folder.path / "run.gif");
  // The whole run, from the first picture to the end.
  EXPECT_LE(std::abs(gif.delayBefore(gif.frames.size()) - hundredths(platform.end - platform.first)), 1);
  // A present waits at most one display frame (under 2 hundredths).
  auto shownAt = [&](Nanos moment) {
    const std::size_t frame = gif.frameAt(hundredths(moment - platform.first) + 2);
    return frame < gif.frames.size() ? DecodedGif::screenOf(gif.frames[frame].canvas).pixels : Screen{}.pixels;
  };
  for (std::size_t k = 0; k < platform.idle.size(); ++k)
    EXPECT_EQ(shownAt(platform.idle[k].moment), platform.idle[k].screen.pixels) << "idle point " << k + 1;
  EXPECT_GE(platform.slept.size(), 100u);  // the race's passes
  for (std::size_t k = 0; k < platform.slept.size(); ++k)
    EXPECT_EQ(shownAt(platform.slept[k].moment), platform.slept[k].screen.pixels) << "timed wait " << k + 1;
}

TEST(HeadlessRecording, ARunTimeErrorEndsTheRecordingOnItsReport) {
  TestFolder folder;
  // A car file without write bits cannot be opened: error 75.
  writeFileBytes(folder.path / "CARS.REF", std::string(116, ' '));
  std::filesystem::permissions(folder.path / "CARS.REF", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
  CapturedErrors errors;
  HeadlessOptions options = TestConsole::withKeys("E");
  options.recording.path = folder.path / "error.gif";
  HeadlessPlatform platform(std::move(options));
  EXPECT_EQ(runIn(folder.path, platform), 1);
  const DecodedGif gif = decoded(folder.path / "error.gif");
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_NE(readScreenText(DecodedGif::screenOf(gif.frames.back().canvas)).find("Error 75  at pgm-ctr: 1400"),
            std::string::npos);
}

// As a lost shot or tone log: said once, the run goes on, and its status says
// that an output asked for is missing.
TEST(HeadlessRecording, AnUnwritablePathIsSaidAndTheRunEndsWithTheStatusOfALostOutput) {
  TestFolder folder;
  writeFileBytes(folder.path / "ro.gif", "kept");
  std::filesystem::permissions(folder.path / "ro.gif", std::filesystem::perms(0444));
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {folder.path / "missing" / "run.gif", "no such file or directory"},
      {folder.path / "ro.gif", "read-only file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CapturedErrors errors;
    HeadlessOptions options = TestConsole::withKeys("E");
    options.recording.path = c.path;
    HeadlessPlatform platform(std::move(options));
    EXPECT_EQ(runIn(folder.path, platform), kExitOutputLost);
    EXPECT_EQ(errors.text.str(), "racetime: cannot record into " + c.path.string() + ": " + c.reason + "\n");
  }
  EXPECT_EQ(readFileBytes(folder.path / "ro.gif"), "kept");
}

}  // namespace
}  // namespace racetime
