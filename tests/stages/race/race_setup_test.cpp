// The race set-up screen, over whole headless runs: the header and the curve
// table, the column lines, the boxes and labels, the track and the plates.

#include "stages/race/race_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/text/screen_text.h"
#include "support/stage_run.h"

namespace racetime {
namespace {

FixtureCar setupCar(const std::string& name, const std::array<float, 10>& curve) {
  FixtureCar car;
  car.name = name;
  std::copy(curve.begin(), curve.end(), car.curve);
  return car;
}

// Car 1 has no 90 and 100 mph times; car 2's 30 mph time is too wide for
// its field.
const std::vector<FixtureCar> kCars = {
    setupCar("FIRST CAR", {2.4f, 3.29f, 4.39f, 5.8f, 7.57f, 9.71f, 0, 0, 0, 0}),
    setupCar("SECOND CAR", {1234.5f, 3.6f, 4.81f, 6.2f, 8.08f, 10.42f, 12, 14.5f, 0, 0})};

struct RaceScreen {
  StageRun run;
  int idle = 0;
  const Screen& screen() const { return run.idleScreens.at(static_cast<std::size_t>(idle) - 1); }
  // Columns `first` to `first + count - 1` of row `r`.
  std::string text(int r, int first, int count) const {
    return run.row(idle, r).substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count));
  }
};

RaceScreen setUpOf(const std::vector<FixtureCar>& cars) {
  RaceScreen s{runStages(raceKeys(1, 2), carFileBytes(cars))};
  s.idle = s.run.firstIdleShowing(15, kStartPrompt);
  return s;
}

// The colours lit in the text cell at row r, column c.
std::vector<int> cellColours(const Screen& screen, int r, int c) {
  std::vector<int> colours;
  for (int y = 8 * (r - 1); y < 8 * r; ++y)
    for (int x = 8 * (c - 1); x < 8 * c; ++x)
      if (screen.at(x, y) != 0 && std::find(colours.begin(), colours.end(), screen.at(x, y)) == colours.end())
        colours.push_back(screen.at(x, y));
  return colours;
}

TEST(RaceSetup, HeaderAndCurveTable) {
  const RaceScreen s = setUpOf(kCars);
  ASSERT_GT(s.idle, 0);
  EXPECT_EQ(s.text(1, 5, 11), "   Rate    ");
  EXPECT_EQ(s.text(1, 17, 25), "FIRST CAR                ");
  EXPECT_EQ(s.text(1, 47, 25), "SECOND CAR               ");
  EXPECT_EQ(cellColours(s.screen(), 1, 17), std::vector<int>{15});
  EXPECT_EQ(s.text(3, 7, 9), "0 30 mph ");
  EXPECT_EQ(s.text(3, 18, 6), "  2.40");
  // 1234.5 does not fit "###.##": the overflow rule marks it with "%".
  EXPECT_EQ(s.text(3, 48, 8), "%1234.5 ");
  const char* speeds[] = {" 40", " 50", " 60", " 70", " 80", " 90", "100"};
  const char* car1[] = {"  3.29", "  4.39", "  5.80", "  7.57", "  9.71", "  0.00", "  0.00"};
  const char* car2[] = {"  3.60", "  4.81", "  6.20", "  8.08", " 10.42", " 12.00", " 14.50"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.text(i + 4, 8, 3), speeds[i]);
    EXPECT_EQ(s.text(i + 4, 18, 6), car1[i]);
    EXPECT_EQ(s.text(i + 4, 48, 6), car2[i]);
  }
  EXPECT_EQ(cellColours(s.screen(), 4, 20), std::vector<int>{10});
}

TEST(RaceSetup, FrameColumnLinesAndBoxes) {
  const RaceScreen s = setUpOf(kCars);
  ASSERT_GT(s.idle, 0);
  const Screen& screen = s.screen();
  // The frame, its top edge opened from 30 to 610 except where the column
  // lines pass through.
  EXPECT_EQ(screen.at(0, 100), 1);
  EXPECT_EQ(screen.at(636, 100), 1);
  EXPECT_EQ(screen.at(637, 100), 0);
  EXPECT_EQ(screen.at(29, 0), 1);
  EXPECT_EQ(screen.at(200, 0), 0);
  EXPECT_EQ(screen.at(611, 0), 1);
  for (const int x : {30, 120, 360, 610}) {
    SCOPED_TRACE(x);
    for (int y = 0; y <= 85; ++y) ASSERT_EQ(screen.at(x, y), 1) << y;
    EXPECT_NE(screen.at(x, 86), 1);
  }
  EXPECT_EQ(screen.at(200, 10), 1);  // the table's box
  EXPECT_EQ(screen.at(200, 85), 1);
  // The three boxes: track, takeover box, status window.
  for (const auto& corner : std::vector<std::array<int, 2>>{
           {0, 152}, {636, 152}, {350, 100}, {610, 150}, {30, 100}, {345, 150}, {200, 100}, {500, 150}})
    EXPECT_EQ(screen.at(corner[0], corner[1]), 1) << corner[0] << "," << corner[1];
  EXPECT_EQ(s.text(12, 18, 13), "STATUS WINDOW");
  EXPECT_EQ(s.text(12, 49, 26), "TAKEOVER DISTANCE OBSERVED");
  EXPECT_EQ(cellColours(screen, 12, 18), std::vector<int>{15});
  EXPECT_EQ(s.text(15, 5, 27), "PRESS ANY KEY TO START RACE");
  EXPECT_EQ(cellColours(screen, 15, 5), std::vector<int>{10});
}

TEST(RaceSetup, NamePlatesOnTheTrack) {
  const RaceScreen s = setUpOf(kCars);
  ASSERT_GT(s.idle, 0);
  const Screen& screen = s.screen();
  // The names in green under the plates' light green frames (whose left
  // edge, x = 1, cuts through each name's first letter).
  Screen green;
  for (std::size_t i = 0; i < green.pixels.size(); ++i) green.pixels[i] = screen.pixels[i] == 2 ? 2 : 0;
  EXPECT_EQ(readScreenRow(green, 22).substr(1, 24), "IRST CAR                ");
  EXPECT_EQ(readScreenRow(green, 24).substr(1, 24), "ECOND CAR               ");
  for (const int y : {167, 175, 183, 191}) {
    EXPECT_EQ(screen.at(1, y), 10) << y;
    EXPECT_EQ(screen.at(220, y), 10) << y;
    EXPECT_EQ(screen.at(120, y), 10) << y;
  }
  EXPECT_EQ(screen.at(220, 171), 10);
  EXPECT_EQ(screen.at(219, 171), 0) << "the plate's ground covers the ticks";
  EXPECT_EQ(screen.at(221, 171), 0);
  EXPECT_EQ(screen.at(229, 171), 2) << "a tick beyond the plate";
}

}  // namespace
}  // namespace racetime
