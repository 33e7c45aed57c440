// The acceleration-curve chart, over whole headless runs: its text, its grids,
// its curves and their tones.

#include "stages/race/curve_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "support/stage_run.h"

namespace racetime {
namespace {

FixtureCar chartCar(const std::string& name, const std::array<float, 10>& curve) {
  FixtureCar car;
  car.name = name;
  std::copy(curve.begin(), curve.end(), car.curve);
  return car;
}

// Car 1: points at whole and half pixels, the last one beyond the screen's
// right edge. Car 2: six times of 0.
const std::vector<FixtureCar> kCars = {chartCar("KNOWN CURVE", {2.9f, 5, 7.25f, 10, 12, 70, 0, 0, 0, 0}),
                                       chartCar("ALL ZERO", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};

struct Chart {
  StageRun run;
  int idle = 0;
  const Screen& screen() const { return run.idleScreens.at(static_cast<std::size_t>(idle) - 1); }
  std::string row(int r) const { return run.row(idle, r); }
};

Chart chartOf(const std::vector<FixtureCar>& cars, const std::string& before = "") {
  Chart chart{runStages(raceKeys(1, 2, before), carFileBytes(cars))};
  chart.idle = chart.run.firstIdleShowing(2, "Automobile acceleration curves");
  return chart;
}

TEST(CurveChart, TextsAndHeader) {
  const Chart chart = chartOf(kCars);
  ASSERT_GT(chart.idle, 0);
  EXPECT_EQ(chart.row(2).substr(25, 30), "Automobile acceleration curves");
  EXPECT_EQ(chart.row(6).substr(5, 25), "KNOWN CURVE              ");
  EXPECT_EQ(chart.row(6).substr(45, 25), "ALL ZERO                 ");
  int speed = 80;
  for (int r = 7; r <= 17; r += 2, speed -= 10) {
    EXPECT_EQ(chart.row(r).substr(0, 4), " " + std::to_string(speed) + " ") << r;
    EXPECT_EQ(chart.row(r).substr(40, 4), " " + std::to_string(speed) + " ") << r;
  }
  EXPECT_EQ(chart.row(18).substr(10, 14), "TIME (seconds)");
  EXPECT_EQ(chart.row(18).substr(50, 14), "TIME (seconds)");
  EXPECT_EQ(chart.row(20).substr(0, 72), "NOTE: The greater the downward concavity of the curve the slower the car");
  const Screen& screen = chart.screen();
  EXPECT_EQ(screen.at(0, 0), 4);
  EXPECT_EQ(screen.at(629, 30), 4);
  EXPECT_EQ(screen.at(630, 30), 0);
  EXPECT_EQ(screen.at(2, 2), 12);
  EXPECT_EQ(screen.at(627, 28), 12);
  EXPECT_EQ(screen.at(1, 1), 0);
  // The text is bright white: the glyph of "A" in row 2 has lit pixels in 15.
  int white = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = 200; x < 208; ++x) white += screen.at(x, y) == 15;
  EXPECT_GT(white, 0);
}

TEST(CurveChart, GridsInBlue) {
  // Cars whose curves lie off the grids leave the grids whole.
  const Chart chart = chartOf({chartCar("A", {-50, -50, -50, -50, -50, -50, 0, 0, 0, 0}),
                               chartCar("B", {-50, -50, -50, -50, -50, -50, 0, 0, 0, 0})});
  ASSERT_GT(chart.idle, 0);
  const Screen& screen = chart.screen();
  for (const int x0 : {35, 355}) {
    SCOPED_TRACE(x0);
    for (int y = 48; y <= 135; ++y) {
      const bool horizontal = y >= 51 && y <= 131 && (y - 51) % 16 == 0;
      for (int x = x0 - 3; x <= x0 + 218; ++x) {
        const bool vertical = y >= 51 && y <= 131 && x >= x0 && x <= x0 + 210 && (x - x0) % 10 == 0;
        const bool onGrid = (horizontal && x >= x0 && x <= x0 + 215) || vertical;
        if (y >= 48 && y < 56 && x >= 320 && x < 352) continue;  // the right panel's label
        ASSERT_EQ(screen.at(x, y), onGrid ? 1 : 0) << x << "," << y << " " << chart.row(y / 8 + 1);
      }
    }
  }
}

TEST(CurveChart, CurvePointsInLightCyanClippedAtTheScreensEdge) {
  const Chart chart = chartOf(kCars);
  ASSERT_GT(chart.idle, 0);
  const Screen& screen = chart.screen();
  // 35 + 10 t: 2.9 s on x = 64, 7.25 s on 107.5, which goes to the even 108.
  const int points[][2] = {{64, 131}, {85, 115}, {108, 99}, {135, 83}, {155, 67}};
  for (const auto& p : points) EXPECT_EQ(screen.at(p[0], p[1]), 11) << p[0] << "," << p[1];
  EXPECT_NE(screen.at(107, 99), 11);
  EXPECT_NE(screen.at(63, 131), 11);
  // 70 s lies on x = 735: the line towards it runs off the right edge.
  int lastColumn = 0;
  for (int y = 51; y <= 67; ++y) lastColumn += screen.at(639, y) == 11;
  EXPECT_EQ(lastColumn, 1);
  // Six zeros: a vertical line on the right panel's left edge, 30 to 80 mph.
  for (int y = 51; y <= 131; ++y) {
    EXPECT_EQ(screen.at(355, y), 11) << y;
    if (y < 70) continue;  // car 1's line to 70 s crosses here
    EXPECT_NE(screen.at(354, y), 11) << y;
    EXPECT_NE(screen.at(356, y), 11) << y;
  }
  EXPECT_NE(screen.at(355, 50), 11);
  EXPECT_NE(screen.at(355, 132), 11);
}

TEST(CurveChart, TwelveTonesOneAPointThenNoneWithTheSoundOff) {
  const Chart chart = chartOf(kCars);
  std::vector<ToneLine> tones;
  for (const ToneLine& tone : chart.run.tones)
    if (tone.frequencyHz >= 1600 && tone.frequencyHz <= 4100 && tone.durationUnits == 16) tones.push_back(tone);
  ASSERT_EQ(tones.size(), 12u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].frequencyHz, 1600 + 500 * static_cast<int>(i % 6)) << i;
    if (i > 0) {
      EXPECT_EQ(tones[i].startUnit, tones[i - 1].startUnit + 16) << "back to back";
    }
  }
  const Chart quiet = chartOf(kCars, "T");
  ASSERT_GT(quiet.idle, 0);
  for (const ToneLine& tone : quiet.run.tones) EXPECT_FALSE(tone.durationUnits == 16 && tone.frequencyHz >= 1600);
  EXPECT_EQ(quiet.screen().pixels, chart.screen().pixels);
}

TEST(CurveChart, TimesThatAreNotNumbersOrAreFarOffTheScreenDrawNoErrors) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const Chart chart =
      chartOf({chartCar("ODD", {std::numeric_limits<float>::quiet_NaN(), 3, kInf, 1e38f, -1e38f, 4, 0, 0, 0, 0}),
               chartCar("FINE", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0})});
  ASSERT_GT(chart.idle, 0);
  EXPECT_EQ(chart.run.exitStatus, 0);
  const Screen& screen = chart.screen();
  // 3 s on 40 mph (x 65, y 115) is drawn; so is the line from it towards the
  // infinite time at 50 mph, almost level along to the screen's edge; the
  // segment to the time that is not a number is not.
  EXPECT_EQ(screen.at(65, 115), 11);
  EXPECT_EQ(screen.at(639, 115), 11);
  EXPECT_NE(screen.at(64, 116), 11);
  int onTheLeft = 0;
  for (int y = 51; y <= 131; ++y) onTheLeft += screen.at(0, y) == 11;
  EXPECT_GT(onTheLeft, 0) << "the line to -1e38 s runs off the left edge";
}

}  // namespace
}  // namespace racetime
