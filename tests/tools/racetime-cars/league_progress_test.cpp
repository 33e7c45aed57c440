// The progress line of a long league.

#include "league_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace racetime {
namespace {

TEST(LeagueProgress, SaysHowFarHowFastAndHowLongToGo) {
  // 125000 races in 2.5 s make 50000 a second; the 374500 left need 7.49 s, rounded up to 8.
  EXPECT_EQ(progressText({125'000, 499'500, 2.5}), "league: 125000 of 499500 races, 50000 a second, 8 s left");
  EXPECT_EQ(progressText({0, 499'500, 1.5}), "league: 0 of 499500 races") << "no rate before the first race";
}

TEST(LeagueProgress, ShownOnlyAfterASecondInPlaceAndErasedAtTheEnd) {
  std::ostringstream terminal;
  ProgressLine line{terminal};
  line.show({1000, 499'500, 0.5});
  EXPECT_EQ(terminal.str(), "") << "not within the first second";
  line.erase();
  EXPECT_EQ(terminal.str(), "") << "nothing to erase";
  line.show({200'000, 499'500, 2});
  const std::string first = "racetime-cars: league: 200000 of 499500 races, 100000 a second, 3 s left";
  EXPECT_EQ(terminal.str(), "\r" + first);
  // The rate covers the whole run, 499000 / 4 = 124750, not the time since the last line; the 500
  // races left still show as 1 s.
  line.show({499'000, 499'500, 4});
  const std::string second = "racetime-cars: league: 499000 of 499500 races, 124750 a second, 1 s left";
  EXPECT_EQ(terminal.str(), "\r" + first + "\r" + second);
  line.erase();
  // Blanks as wide as the line last shown cover it, and the second return puts the cursor back in
  // the first column.
  EXPECT_EQ(terminal.str(), "\r" + first + "\r" + second + "\r" + std::string(second.size(), ' ') + "\r");
}

}  // namespace
}  // namespace racetime
