#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/sound.h"
#include "support/test_console.h"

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

TEST_F(ToneLog, ThatCannotBeWrittenFailsAtStart) {
  HeadlessOptions options;
  options.toneLog = folder / "missing" / "tones.txt";
  EXPECT_THROW(HeadlessPlatform{options}, std::runtime_error);
}

}  // namespace
}  // namespace racetime
