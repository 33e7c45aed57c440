// The curve model: last bands, band steps and advances, called directly.

#include "model/race/curve_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace racetime {
namespace {

using Curve = std::array<float, kCurveValues>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct LastBandCase {
  const char* what;
  float at90;
  float at100;
  float lastBand;
};

// The 90 mph time is looked at first: without it the 100 mph time has no effect. The test for
// "set" is being unequal to 0, which is why -0 counts as missing while NaN and the infinities
// count as present.
TEST(FindLastBands, TheNinetyAndHundredMphTimesDecide) {
  const LastBandCase cases[] = {
      {"no 90 mph time: 7, even with a 100 mph time", 0, 14, 7},
      {"no 90 and no 100 mph time: 7", 0, 0, 7},
      {"a 90 but no 100 mph time: 8", 12, 0, 8},
      {"both: 9", 12, 14, 9},
      {"negative zero counts as 0", -0.0f, 14, 7},
      {"a 90 mph time that is not a number is set", kNaN, 0, 8},
      {"infinite times are set", kInf, -kInf, 9},
  };
  for (const LastBandCase& c : cases) {
    SCOPED_TRACE(c.what);
    CarRecord car1;
    car1.curve = {1, 2, 3, 4, 5, 6, c.at90, c.at100, 0, 0};
    CarRecord car2;
    // Car 2 has both times in each case and must get 9, which shows that each car's last band
    // comes from its own curve.
    car2.curve = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    RaceState race;
    findLastBands(race, car1, car2);
    EXPECT_EQ(race.car1.lastBand, c.lastBand);
    EXPECT_EQ(race.car2.lastBand, 9);
    EXPECT_EQ(lastBandOf(car1.curve), c.lastBand);
  }
}

// The bands a car is in after each of the passes at the given clock readings.
std::vector<float> bandsAfterPasses(const Curve& curve, const std::vector<float>& clocks) {
  // One run is carried through all the clock readings, so each band builds on the pass before. A
  // new run starts in band 1.
  CarRun run;
  std::vector<float> bands;
  for (const float clock : clocks) {
    stepBand(run, curve, clock);
    bands.push_back(run.speedBand);
  }
  return bands;
}

struct BandStepCase {
  const char* what;
  Curve curve;
  std::vector<float> clocks;
  std::vector<float> bands;
};

// In band b the step compares the clock with curve[b - 1] alone, and goes up at most one band.
// With times 1, 2, 3, 8, a clock of 3.5 is past three rungs but only gives band 2; the passes at
// 3.6 and 3.7 give bands 3 and 4, and 3.8 is not past 8. Equal times, and a NaN on either side,
// fail the strict compare.
TEST(BandStep, OneBandAPassWhenTheRungsTimeIsStrictlyBehindTheClock) {
  const BandStepCase cases[] = {
      {"a time equal to the clock does not step; the next reading does",
       {3, 4.5f, 6, 8, 10, 12, 0, 0, 0, 0},
       {2.9f, 3, 3.05f, 4.5f, 4.55f},
       {1, 1, 2, 2, 3}},
      {"a clock past three rungs steps one band a pass for three passes",
       {1, 2, 3, 8, 10, 12, 0, 0, 0, 0},
       {0.5f, 3.5f, 3.6f, 3.7f, 3.8f},
       {1, 2, 3, 4, 4}},
      {"six first values of 0 climb a band a pass once the clock is above 0",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f},
       {1, 2, 3, 4, 5, 6, 7}},
      {"falling times are not a problem: each rung is read alone",
       {5, 1, 0.5f, 9, 9, 9, 0, 0, 0, 0},
       {4, 5.5f, 5.6f, 5.7f, 5.8f},
       {1, 2, 3, 4, 4}},
      {"negative times step from the first pass, at 0", {-1, -1, -1, -1, -1, -1, 0, 0, 0, 0}, {0, 0, 0}, {2, 3, 4}},
      {"a time that is not a number never steps", {kNaN, 1, 1, 1, 1, 1, 0, 0, 0, 0}, {0, 1e30f, kInf}, {1, 1, 1}},
      {"infinite and huge times never step; minus infinity always does",
       {-kInf, kInf, 1e38f, 1, 1, 1, 0, 0, 0, 0},
       {0, 5, 1e37f},
       {2, 2, 2}},
  };
  for (const BandStepCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bandsAfterPasses(c.curve, c.clocks), c.bands);
  }
}

TEST(BandStep, ReadsNoRungPastTheHundredMphTime) {
  // Band 9 is the last band of every car: the race has ended there.
  CarRun run;
  run.speedBand = 9;
  // The ninth value, -1, lies behind the clock of 100, so a step that read it would move the car
  // to band 10.
  stepBand(run, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 100);
  EXPECT_EQ(run.speedBand, 9);
}

struct AdvanceCase {
  const char* what;
  float carScale;
  float band;
  float from;
  float to;
};

TEST(Advance, CarScaleTimesBandPixelsAPass) {
  // clang-format off
  const AdvanceCase cases[] = {
      {"Short, band 1", 4, 1, 0, 4},     {"Short, band 8", 4, 8, 600, 632},
      {"Medium, band 1", 1, 1, 0, 1},    {"Medium, band 8", 1, 8, 633, 641},
      {"Long, band 1", 0.5f, 1, 0, 0.5f}, {"Long, band 7", 0.5f, 7, 637, 640.5f},
  };
  // clang-format on
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    CarRun run;
    run.speedBand = c.band;
    run.position = c.from;
    advance(run, c.carScale);
    EXPECT_EQ(run.position, c.to);
    // Advancing must leave the band alone; only stepBand changes it.
    EXPECT_EQ(run.speedBand, c.band);
  }
}

TEST(ApproachSpeed, TwentyPlusTenTimesTheBand) {
  CarRun run;
  // Band 1 gives 30 and band 8 gives 100. Counting in a float is exact for such small whole
  // numbers.
  for (float band = 1; band <= 8; ++band) {
    run.speedBand = band;
    EXPECT_EQ(approachSpeed(run), 20 + 10 * band);
  }
}

}  // namespace
}  // namespace racetime
