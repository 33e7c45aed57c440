// The command menu, the car-scale prompt, the help screen and the title.

#include <gtest/gtest.h>

#include <cstring>

#include "console/screen_text.h"
#include "race/car_scale.h"
#include "screens/title_screen.h"
#include "screens/screen_setup.h"
#include "shell/command_menu.h"
#include "support/test_console.h"
#include "support/stage_run.h"

namespace racetime {
namespace {

// Forty cars make two full pages of 16 and half of a third, enough for the paging done here.
const std::string kCars = carFileBytes(numberedCars(40));

// first must not be past the end of run.tones. The cast is there because iterator steps are
// signed.
std::vector<ToneLine> tonesFrom(const StageRun& run, std::size_t first) {
  return std::vector<ToneLine>(run.tones.begin() + static_cast<long>(first), run.tones.end());
}

TEST(CommandMenu, LowerCaseAndExtendedKeysDoNothing) {
  // Ten keys, with one wait before each: {F1}, {Up} and {Enter} count as one key apiece. The first
  // screen is from before any key, so the loop starts at the second.
  const StageRun run = runStages("smthel{F1}{Up}{Enter}E", kCars);
  ASSERT_EQ(run.exitStatus, 0);
  for (std::size_t k = 1; k < run.idleScreens.size(); ++k)
    EXPECT_EQ(run.idleScreens[k].pixels, run.idleScreens[0].pixels) << "idle point " << k + 1;
  EXPECT_EQ(run.idleScreens.size(), 10u);
}

TEST(CommandMenu, TTwiceSoundsTheRisingTonesOnTheSecondPressOnly) {
  const StageRun quiet = runStages("E", kCars);
  // The title sounds its tones in both runs, so a run that exits at once tells how many to drop
  // from the front.
  const std::size_t titleTones = quiet.tones.size();
  const StageRun run = runStages("TTE", kCars);
  const std::vector<ToneLine> menuTones = tonesFrom(run, titleTones);
  // Three tones after two presses: the first press added none.
  ASSERT_EQ(menuTones.size(), 3u);
  EXPECT_EQ(menuTones[0].frequencyHz, 800);
  EXPECT_EQ(menuTones[1].frequencyHz, 900);
  EXPECT_EQ(menuTones[2].frequencyHz, 1000);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(menuTones[i].durationUnits, 32);
  EXPECT_EQ(menuTones[1].startUnit, menuTones[0].startUnit + 32) << "back to back";
  EXPECT_EQ(menuTones[2].startUnit, menuTones[1].startUnit + 32);
  EXPECT_EQ(run.idleScreens[1].pixels, run.idleScreens[0].pixels) << "nothing shows the setting";
}

TEST(CommandMenu, CarScaleThenMoreCarsGoesOnWithTheList) {
  const StageRun run = runStages("Ls{Esc}MME", kCars);
  // row counts the waits from 1 and idleScreens from 0. Wait 2 comes after L, wait 3 after s and
  // wait 5 after the first M; idleScreens[5] is thus wait 6, after the second M.
  EXPECT_EQ(run.row(2, 22).substr(0, 72), kCarScalePrompt);
  EXPECT_EQ(run.row(3, 22).substr(0, 72), kCarScalePrompt) << "lower case is ignored";
  EXPECT_EQ(run.row(5, 22).substr(0, 72), kMenuLine);
  EXPECT_EQ(listedNumbers(run.idleScreens[5]), (std::vector<int>{17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                                  28, 29, 30, 31, 32}));
}

TEST(CommandMenu, CarScaleKeysSetTheScale) {
  // The length is 12 times the scale, fractions included.
  EXPECT_EQ(carLengthOf(4), 48);
  EXPECT_EQ(carLengthOf(1), 12);
  EXPECT_EQ(carLengthOf(0.5f), 6);
}

TEST(CommandMenu, ExitFromALaterPageLeavesTheFileAsItWas) {
  // A later page and a chosen first car are both in play on exit, and neither may cause a write.
  const StageRun run = runStages("MS1{Enter}ME", kCars);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.carFileAfter, kCars);
}

TEST(HelpScreen, ShowsTheNewsAndForgetsTheFirstCar) {
  const StageRun run = runStages("S1{Enter}H{F5}SE", kCars);
  const int help = run.firstIdleShowing(9, "NOTE : NEW 3.00");
  // firstIdleShowing gives 0 when no wait shows the text, so 0 is a failure here.
  ASSERT_GT(help, 0);
  const struct {
    int row;
    const char* text;
  } lines[] = {
      {9, " NOTE : NEW 3.00 INCLUDES : 1) Race Lenghts with car lenght scale"},
      {10, "                            2) Races up to 100MPH"},
      {11, "                            3) More cars"},
      {12, "                            4) & minor enhancements"},
      {15, "Acceleration curve only based on a 80MPH scale, Race ends when one car"},
      {16, "exceedes scale or its own Time/Speed data."},
  };
  for (const auto& line : lines) EXPECT_EQ(run.row(help, line.row).substr(4, std::strlen(line.text)), line.text);
  EXPECT_EQ(run.row(help, 5).size(), 80u);
  // Only the blanks at the ends and one name are checked, so the other words may change without
  // breaking the test.
  const std::string announce1 = run.row(help, 5).substr(4, 57);
  const std::string announce2 = run.row(help, 6).substr(4, 66);
  EXPECT_NE(announce1.find("racetime-cars"), std::string::npos);
  EXPECT_EQ(announce1.front(), ' ');
  EXPECT_EQ(announce1.back(), ' ');
  EXPECT_EQ(announce2.front(), ' ');
  EXPECT_EQ(run.row(help, 22), std::string(80, ' ')) << "the menu line is cleared";
  EXPECT_EQ(run.row(help, 2).substr(2, 5), "     ") << "the list is cleared";
  // After a key the list starts over and S asks for car 1 again.
  EXPECT_EQ(listedNumbers(run.idleScreens[help]), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                     15, 16}));
  // help is the wait on the help screen, help + 1 the list after F5, and help + 2 the answer to S.
  // A first car had been chosen before H, so a prompt for car 1 shows that it was forgotten.
  EXPECT_EQ(run.row(help + 2, 22).substr(0, 12), "SELECT CAR 1");
}

TEST(TitleScreen, FrameCaptionAndNoticeStayAfterTheTitle) {
  const StageRun run = runStages("E", kCars);
  const Screen& s = run.idleScreens.at(0);
  EXPECT_EQ(s.at(0, 2), 4);      // outer box, red
  EXPECT_EQ(s.at(629, 163), 4);
  EXPECT_EQ(s.at(630, 163), 0);  // the frame stops at x = 629
  EXPECT_EQ(s.at(6, 5), 12);     // inner box, light red
  EXPECT_EQ(s.at(623, 160), 12);
  // Columns are 8 pixels wide, so the nine letters from column 34 cover x = 272 to 343. The gap
  // has to reach past them on both sides: the outer line ends at 269, and the inner line is there
  // again at 346.
  EXPECT_EQ(s.at(270, 2), 0);    // the caption's gap
  EXPECT_EQ(s.at(269, 2), 4);
  EXPECT_EQ(s.at(346, 5), 12);
  EXPECT_EQ(readScreenRow(s, 1).substr(34, 9), "Vada Ruru");
  EXPECT_EQ(s.at(7, 8), 0);
}

TEST(TitleScreen, TonesFallThenCountTheVersion) {
  const StageRun run = runStages("E", kCars);
  // 16 falling tones, from 1990 down to 490, then one for each version shown: 0.00 to 3.00 in
  // tenths makes 31. A wrong count has to end the test, as the loops index up to 46.
  ASSERT_EQ(run.tones.size(), 16u + 31u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(run.tones[i].frequencyHz, 1990 - 100 * i);
    EXPECT_EQ(run.tones[i].durationUnits, 10);
  }
  for (int i = 16; i < 47; ++i) EXPECT_EQ(run.tones[i].frequencyHz, 70);
}

// The constructor runs the whole title, so each test body looks at what it left behind. platform,
// console and program are each built on the one before and must keep that order.
class Title : public ::testing::Test {
 protected:
  Title() {
    setUpScreen(program);
    showTitleScreen(program);
  }
  // The screen during the title's waits of this length, in order.
  std::vector<Screen> waitsOf(Nanos length) const {
    std::vector<Screen> screens;
    // slept holds the length of each wait with the screen at that moment. The match is on the
    // exact length, so two kinds of wait with the same length would be mixed.
    for (const auto& sleep : platform.slept)
      if (sleep.length == length) screens.push_back(sleep.screen);
    return screens;
  }
  RecordingPlatform platform{HeadlessOptions{}};
  Console console{platform};
  Program program{console, {}};
};

TEST_F(Title, LeavesTitleVersionAndNoticeInLightGreen) {
  EXPECT_EQ(program.state.carScale, 1);
  EXPECT_EQ(console.textColour, 10);
  EXPECT_EQ(readScreenRow(console.screen, 10).substr(34, 9), "RACE TIME");
  // Column 0 belongs to the frame. The rest must be blank up to column 34, where the moving
  // caption stops, or a step has left letters behind.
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
  // Each of the 16 zoom outlines is seen twice, blue then red, which fills frames 0 to 31; the 33
  // caption steps follow from frame 32.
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
    // The caption starts at column step + 1, so step 33 puts it at column 34, its final place. In
    // black it reads as blanks.
    EXPECT_EQ(row.substr(step + 1, 9), black ? std::string(9, ' ') : "RACE TIME") << step;
    if (!black) {
      // The step before began at column step, so blanks up to there show that it was wiped.
      EXPECT_EQ(row.substr(1, step), std::string(step, ' ')) << step;  // column 1 holds the frame
      // The colour of a lit pixel of "R" is the step number's low four bits.
      int colour = -1;
      // Text rows count from 1, so row 10 covers y = 72 to 79; with 8 pixels to a column the
      // search stays inside the cell of the "R".
      for (int y = 72; y < 80 && colour < 0; ++y)
        for (int x = 8 * (step + 1); x < 8 * (step + 2); ++x)
          if (frame.at(x, y) != 0) colour = frame.at(x, y);
      EXPECT_EQ(colour, step % 16) << step;
    }
  }
}

TEST_F(Title, VersionCountsUpInStepsOfATenthToThree) {
  std::vector<std::string> shown;
  // VERSION starts at column 32, which puts its number at column 40.
  for (const Screen& screen : waitsOf(30 * kNanosPerMilli)) shown.push_back(readScreenRow(screen, 14).substr(40, 4));
  // Each pause of 30 comes before its value is written: the first sees none.
  ASSERT_EQ(shown.size(), 31u);
  // From here on entry k shows (k - 1) / 10, so entry 30 shows 2.90. The 3.00 is written after the
  // last pause and is found only on the final screen.
  EXPECT_EQ(shown[1], "0.00");
  EXPECT_EQ(shown[2], "0.10");
  EXPECT_EQ(shown[30], "2.90");
  EXPECT_EQ(readScreenRow(console.screen, 14).substr(40, 4), "3.00");
}

}  // namespace
}  // namespace racetime
