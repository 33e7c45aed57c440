/*
 * Plays tones on a headless console that runs on virtual time, then compares the log file with the
 * exact lines expected. The tests share a fixture that gives each a folder of its own. The log's
 * path goes into the options before the console is built from them, and finish() must come after
 * the last tone, for it puts the log in place. A log that cannot be written shows in outputLost()
 * and does not stop the run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/sound/sound.h"
#include "support/test_console.h"
#include "console/tones.h"
#include "console/time/waits.h"
#include "console/program_end.h"
#include "console/platform.h"

namespace racetime {
namespace {

class ToneLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed is the same for all tests of one run, so it is the test's name that keeps their
    // folders apart.
    folder = std::filesystem::temp_directory_path() /
             ("racetime_tone_log_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A file that is missing reads as empty text, so a lost log fails the comparison instead of
  // throwing.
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
    // A line holds the start, the frequency and the length. Each tone starts where the one before
    // it ends: 59 + 32 = 91 and 91 + 32 = 123.
    EXPECT_EQ(read(*options.toneLog), "59 800 32\n91 900 32\n123 1000 32\n");
  }
}

TEST_F(ToneLog, FollowsTheVirtualClockThroughAFullQueue) {
  HeadlessOptions options;
  options.toneLog = folder / "tones.txt";
  TestConsole t(options);
  // One call more than the queue holds. The second tone starts at 1 + 6 = 7; the tones still
  // queued have not begun, so they have no line.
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
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // run starts.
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
    // The inner block destroys the console and its platform without finish() before the folder is
    // examined.
    TestConsole t(options);
    playTone(t.console, 800, 1);
    endProgram(t.console);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ToneLog, ToADeviceIsWrittenDirectlyAndAFullOneIsLost) {
  HeadlessOptions options;
  // On Linux every write to this device fails for lack of space. Renaming a finished temporary
  // file onto the path would replace the device itself, which the last check rules out.
  options.toneLog = "/dev/full";
  TestConsole t(options);
  playTone(t.console, 800, 1);
  endProgram(t.console);
  t.platform.finish(t.console.screen);
  EXPECT_TRUE(t.platform.outputLost());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "the device is still there";
}

}  // namespace
}  // namespace racetime
