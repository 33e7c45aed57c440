// The title.

#include <gtest/gtest.h>

#include <cstring>

#include "console/text/screen_text.h"
#include "console/time/waits.h"
#include "stages/frame.h"
#include "stages/title_screen.h"
#include "support/stage_run.h"
#include "support/test_console.h"

namespace racetime {
namespace {

const std::string kCars = carFileBytes(numberedCars(40));

TEST(TitleScreen, TonesFallThenCountTheVersion) {
  const StageRun run = runStages("E", kCars);
  ASSERT_EQ(run.tones.size(), 16u + 31u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(run.tones[i].frequencyHz, 1990 - 100 * i);
    EXPECT_EQ(run.tones[i].durationUnits, 10);
  }
  for (int i = 16; i < 47; ++i) EXPECT_EQ(run.tones[i].frequencyHz, 70);
}

class Title : public ::testing::Test {
 protected:
  Title() {
    setUpScreen(program);
    showTitleScreen(program);
  }
  // The screen during the title's waits of this length, in order.
  std::vector<Screen> waitsOf(Nanos length) const {
    std::vector<Screen> screens;
    for (const auto& sleep : platform.slept)
      if (sleep.length == length) screens.push_back(sleep.screen);
    return screens;
  }
  RecordingPlatform platform{HeadlessOptions{}};
  Console console{platform};
  Program program{console, console.files, {}};
};

TEST_F(Title, LeavesTitleVersionAndNoticeInLightGreen) {
  EXPECT_EQ(program.state.carScale, 1);
  EXPECT_EQ(console.textColour, 10);
  EXPECT_EQ(readScreenRow(console.screen, 10).substr(34, 9), "RACE TIME");
  EXPECT_EQ(readScreenRow(console.screen, 10).substr(1, 33), std::string(33, ' '));
  EXPECT_EQ(readScreenRow(console.screen, 12).substr(25, 26), "QUARTER MILE CURVE MATCHER");
  EXPECT_EQ(readScreenRow(console.screen, 14).substr(25, 19), "       VERSION 3.00");
  EXPECT_EQ(readScreenRow(console.screen, 16).substr(25, std::strlen(kTitleNotice)), kTitleNotice);
  EXPECT_LE(std::strlen(kTitleNotice), 40u);
  EXPECT_EQ(readScreenRow(console.screen, 1).substr(34, 9), "Vada Ruru");
  EXPECT_EQ(console.screen.at(7, 8), 0) << "the zoom leaves the frame's inside black";
  EXPECT_EQ(console.screen.at(0, 2), 4) << "and the frame whole";
}

TEST_F(Title, EveryZoomOutlineAndCaptionStepIsSeenForAFrame) {
  const std::vector<Screen> frames = waitsOf(kNanosPerDisplayFrame);
  ASSERT_EQ(frames.size(), 16u * 2 + 33);
  // First zoom step: corners (318, 82) and (312, 84), blue then red.
  EXPECT_EQ(frames[0].at(312, 82), 1);
  EXPECT_EQ(frames[0].at(318, 84), 1);
  EXPECT_EQ(frames[1].at(312, 82), 4);
  // Last zoom step: (10, 8) to (620, 158).
  EXPECT_EQ(frames[30].at(10, 8), 1);
  EXPECT_EQ(frames[31].at(620, 158), 4);
  // The caption moves one column a step; steps 16 and 32 are black.
  for (int step = 1; step <= 33; ++step) {
    const Screen& frame = frames[31 + step];
    const std::string row = readScreenRow(frame, 10);
    const bool black = step % 16 == 0;
    EXPECT_EQ(row.substr(step + 1, 9), black ? std::string(9, ' ') : "RACE TIME") << step;
    if (!black) {
      EXPECT_EQ(row.substr(1, step), std::string(step, ' ')) << step;  // column 1 holds the frame
      // The colour of a lit pixel of "R" is the step number's low four bits.
      int colour = -1;
      for (int y = 72; y < 80 && colour < 0; ++y)
        for (int x = 8 * (step + 1); x < 8 * (step + 2); ++x)
          if (frame.at(x, y) != 0) colour = frame.at(x, y);
      EXPECT_EQ(colour, step % 16) << step;
    }
  }
}

TEST_F(Title, VersionCountsUpInStepsOfATenthToThree) {
  std::vector<std::string> shown;
  for (const Screen& screen : waitsOf(30 * kNanosPerMilli)) shown.push_back(readScreenRow(screen, 14).substr(40, 4));
  // Each pause of 30 comes before its value is written: the first sees none.
  ASSERT_EQ(shown.size(), 31u);
  EXPECT_EQ(shown[1], "0.00");
  EXPECT_EQ(shown[2], "0.10");
  EXPECT_EQ(shown[30], "2.90");
  EXPECT_EQ(readScreenRow(console.screen, 14).substr(40, 4), "3.00");
}

}  // namespace
}  // namespace racetime
