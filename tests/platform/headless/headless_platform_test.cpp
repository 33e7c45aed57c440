// The headless platform: its tone log, and the recording of a headless run.

#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/main_flow.h"
#include "console/console.h"
#include "console/sound/sound.h"
#include "console/text/screen_text.h"
#include "console/time/waits.h"
#include "console/tones.h"
#include "support/captured_errors.h"
#include "support/gif_decode.h"
#include "support/test_console.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

class ToneLog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("racetime_tone_log_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder;
};

TEST_F(ToneLog, HasOneLineForEachToneAsItBegins) {
  HeadlessOptions options;
  options.toneLog = folder / "tones.txt";
  {
    TestConsole t(options);
    pause(t.console, 100);  // 100 ms: unit 58
    playTone(t.console, 800, 1);
    playTone(t.console, 900, 1);
    playTone(t.console, 1000, 1);
    endProgram(t.console);
    t.platform.finish(t.console.screen);
    EXPECT_EQ(read(*options.toneLog), "59 800 32\n91 900 32\n123 1000 32\n");
  }
}

TEST_F(ToneLog, FollowsTheVirtualClockThroughAFullQueue) {
  HeadlessOptions options;
  options.toneLog = folder / "tones.txt";
  TestConsole t(options);
  for (int i = 0; i < kToneQueueCapacity + 1; ++i) playTone(t.console, 400 + i, 0.2);
  // The 33rd call waited for the first tone, which the log shows begun.
  t.platform.finish(t.console.screen);
  EXPECT_EQ(read(*options.toneLog), "1 400 6\n7 401 6\n");
}

TEST_F(ToneLog, ThatCannotBeWrittenIsLostAndTheRunGoesOn) {
  HeadlessOptions options;
  options.toneLog = folder / "missing" / "tones.txt";
  TestConsole t(options);
  playTone(t.console, 800, 1);
  endProgram(t.console);
  t.platform.finish(t.console.screen);
  EXPECT_TRUE(t.platform.outputLost());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(ToneLog, AppearsOnlyWhenCompleteAndReplacesAnOldLogWhole) {
  HeadlessOptions options;
  options.toneLog = folder / "tones.txt";
  std::ofstream(*options.toneLog) << "old log\n";
  {
    TestConsole t(options);
    playTone(t.console, 800, 1);
    endProgram(t.console);
    EXPECT_EQ(read(*options.toneLog), "old log\n") << "the old log stays until the run ends";
    t.platform.finish(t.console.screen);
    EXPECT_FALSE(t.platform.outputLost());
  }
  EXPECT_EQ(read(*options.toneLog), "1 800 32\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"tones.txt"}) << "no temporary file is left";
}

TEST_F(ToneLog, OfARunThatEndsWithoutFinishingLeavesNoFile) {
  HeadlessOptions options;
  options.toneLog = folder / "tones.txt";
  {
    TestConsole t(options);
    playTone(t.console, 800, 1);
    endProgram(t.console);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ToneLog, ToADeviceIsWrittenDirectlyAndAFullOneIsLost) {
  HeadlessOptions options;
  options.toneLog = "/dev/full";
  TestConsole t(options);
  playTone(t.console, 800, 1);
  endProgram(t.console);
  t.platform.finish(t.console.screen);
  EXPECT_TRUE(t.platform.outputLost());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device is still there";
}

constexpr Nanos kMilli = kNanosPerMilli;

DecodedGif decoded(const std::filesystem::path& path) {
  DecodedGif gif;
  std::string error;
  EXPECT_TRUE(decodeGif(path, gif, error)) << error;
  return gif;
}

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

// The key script's {stop}: the moment of a run at which it stops itself.

constexpr Nanos kSecond = kNanosPerSecond;

// Keeps the virtual time and the idle point of each stop instead of stopping.
class StopsSeen : public HeadlessPlatform {
 public:
  explicit StopsSeen(const std::string& script) : HeadlessPlatform(options(script)) {}
  struct Stop {
    Nanos at;
    int idlePoint;
    bool operator==(const Stop&) const = default;
  };
  std::vector<Stop> stops;

 protected:
  void stopHere() override { stops.push_back({now(), idlePoints()}); }

 private:
  static HeadlessOptions options(const std::string& script) {
    HeadlessOptions options;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, options.keys, error)) << error;
    return options;
  }
};

// A key wait: the key that arrives.
Key waitKey(HeadlessPlatform& platform, const Screen& screen) {
  KeyQueue& keys = platform.typeAhead();
  for (;;) {
    platform.pumpInput();
    if (!keys.empty()) return keys.pop();
    platform.waitForInput(screen);
  }
}

TEST(KeyScriptStop, WithoutATimeComesAtTheNextIdlePointBeforeItsKey) {
  const Screen screen;
  StopsSeen platform("a{stop}b");
  EXPECT_EQ(waitKey(platform, screen), "a");
  EXPECT_TRUE(platform.stops.empty());
  EXPECT_EQ(waitKey(platform, screen), "b");
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{100'000'000, 2}}));
}

// A timed stop halts the clock at its moment in the middle of a timed wait,
// which then goes on to its end; at an idle point, the wait lasts until it.
TEST(KeyScriptStop, WithATimeComesAtItsMomentWhateverTheProgramDoes) {
  const Screen screen;
  StopsSeen platform("{at 2.5}{stop}{at 4}{stop}x");
  platform.sleepUntil(screen, 3 * kSecond);
  EXPECT_EQ(platform.now(), 3 * kSecond);
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{2'500'000'000, 0}}));
  EXPECT_EQ(waitKey(platform, screen), "x");
  EXPECT_EQ(platform.stops.size(), 2u);
  EXPECT_EQ(platform.stops[1], (StopsSeen::Stop{4 * kSecond, 1}));
}

// The script's order holds: a stop after a timed key comes no earlier than
// that key, whatever its own time.
TEST(KeyScriptStop, ComesNoEarlierThanTheKeysBeforeIt) {
  const Screen screen;
  StopsSeen platform("{at 2}x{at 1}{stop}{at 5}y");
  platform.sleepUntil(screen, 10 * kSecond);
  EXPECT_EQ(platform.stops, (std::vector<StopsSeen::Stop>{{2 * kSecond, 0}}));
  EXPECT_EQ(waitKey(platform, screen), "x");
  EXPECT_EQ(waitKey(platform, screen), "y");

  // The same at an idle point, which takes the timed key before its moment.
  StopsSeen waiting("{at 5}x{at 3}{stop}y");
  EXPECT_EQ(waitKey(waiting, screen), "x");
  EXPECT_EQ(waiting.stops, (std::vector<StopsSeen::Stop>{{5 * kSecond, 1}}));
  EXPECT_EQ(waitKey(waiting, screen), "y");
}

}  // namespace
}  // namespace racetime
