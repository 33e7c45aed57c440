// The help screen, over whole headless runs.

#include <gtest/gtest.h>

#include <cstring>

#include "support/stage_run.h"

namespace racetime {
namespace {

const std::string kCars = carFileBytes(numberedCars(40));

TEST(HelpScreen, ShowsTheNewsAndForgetsTheFirstCar) {
  // Car 1 is already chosen when H is pressed, which lets the end of the test see whether the
  // choice survives. F5, an extended key, is enough to leave the help screen.
  const StageRun run = runStages("S1{Enter}H{F5}SE", kCars);
  const int help = run.firstIdleShowing(9, "NOTE : NEW 3.00");
  // Idle points count from 1, and 0 means that none matched.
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
  // The comparison starts at the fifth column and is as long as the expected text, so whatever
  // follows on the row goes unchecked.
  for (const auto& line : lines) EXPECT_EQ(run.row(help, line.row).substr(4, std::strlen(line.text)), line.text);
  EXPECT_EQ(run.row(help, 5).size(), 80u);
  const std::string announce1 = run.row(help, 5).substr(4, 57);
  const std::string announce2 = run.row(help, 6).substr(4, 66);
  EXPECT_NE(announce1.find("racetime-cars"), std::string::npos);
  EXPECT_EQ(announce1.front(), ' ');
  EXPECT_EQ(announce1.back(), ' ');
  EXPECT_EQ(announce2.front(), ' ');
  EXPECT_EQ(run.row(help, 22), std::string(80, ' ')) << "the menu line is cleared";
  EXPECT_EQ(run.row(help, 2).substr(2, 5), "     ") << "the list is cleared";
  // After a key the list starts over and S asks for car 1 again.
  const int listAgain = run.firstIdleShowing(22, "[S]elect car", help);
  ASSERT_GT(listAgain, 0);
  EXPECT_EQ(listedNumbers(run.idle(listAgain)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_GT(run.firstIdleShowing(22, "SELECT CAR 1", listAgain), 0);
  // The search starts at the help screen. If car 1 were still chosen, S would now ask for car 2
  // and the result would not be 0.
  EXPECT_EQ(run.firstIdleShowing(22, "SELECT CAR 2", help), 0);
}

}  // namespace
}  // namespace racetime
