// The race, over whole headless runs: how it ends, on every scale, with and
// without sound, across midnight, with curves no car should have.

#include "stages/race/race_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "support/race_test_cars.h"
#include "support/stage_run.h"
#include "system/time/clock_tick.h"

namespace racetime {
namespace {

constexpr const char* kContinue = "PRESS ANY KEY TO CONTINUE       ";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The idle point of the finished race: the continue prompt.
int finishOf(const StageRun& run) { return run.firstIdleShowing(15, kContinue); }
// The idle point of the start prompt.
int startOf(const StageRun& run) { return run.firstIdleShowing(15, "PRESS ANY KEY TO START RACE"); }

// The pixels of row y from x = 0 to `to`.
std::vector<int> pixelRow(const Screen& screen, int y, int to) {
  std::vector<int> row;
  for (int x = 0; x <= to; ++x) row.push_back(screen.at(x, y));
  return row;
}

// A bar from 0 in `barColour`, then a car box in light green from `boxFrom`
// to `boxTo`, then the track with its green ticks `carLength` apart.
std::vector<int> barWithCar(int boxFrom, int boxTo, int barColour, int carLength, int to) {
  std::vector<int> row;
  for (int x = 0; x <= to; ++x) {
    const int track = (x - 1) % carLength == 0 ? 2 : 0;
    row.push_back(x < boxFrom ? barColour : x <= boxTo ? 10 : track);
  }
  return row;
}

double seconds(Nanos nanos) { return static_cast<double>(nanos) / kNanosPerSecond; }

TEST(Race, SameRecordTwiceIsADeadTieThatTouchesNothing) {
  const std::vector<FixtureCar> cars = {raceCar("TWIN", {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0}, 4, 2),
                                        raceCar("OTHER", {1, 2, 3, 4, 5, 6, 7, 8, 0, 0})};
  const std::string bytes = carFileBytes(cars);
  const auto oldTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  StageSetup setup;
  setup.prepare = [&](Console&) { std::filesystem::last_write_time("CARS.REF", oldTime); };
  const StageRun run = runStages(raceKeys(1, 1), bytes, setup);
  ASSERT_EQ(run.exitStatus, 0);
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  // Both cars passed 640 in the same pass: the message names car 1, with no
  // blank before "exceded scale".
  EXPECT_EQ(run.row(finish, 18).substr(4, 38), padded("TWIN") + "exceded scale");
  EXPECT_EQ(run.row(finish, 14).substr(45, 30), " ITS A DEAD TIE !             ");
  EXPECT_EQ(run.row(finish, 18).substr(45, 31), std::string(31, ' ')) << "no takeover";
  const Screen& screen = run.idleScreens[finish - 1];
  // The same bar and box for both cars, in their own bar colours.
  std::vector<int> car2 = pixelRow(screen, 195, 639);
  std::replace(car2.begin(), car2.end(), 13, 5);
  EXPECT_EQ(pixelRow(screen, 179, 639), car2);
  // The two cars at the scale's end: the boxes reach to the screen's edge.
  EXPECT_EQ(screen.at(639, 179), 10);
  EXPECT_EQ(screen.at(639, 195), 10);
  EXPECT_EQ(run.carFileAfter, bytes);
  EXPECT_EQ(run.carFileTimeAfter, oldTime) << "the file is not even opened for writing";
  for (const ToneLine& tone : run.tones) EXPECT_NE(tone.frequencyHz, 66) << "no winner typed";
}

TEST(Race, CarOneRunsOutOfDataWhileCarTwoIsAheadAndCarTwoWins) {
  const std::vector<FixtureCar> cars = {quickToItsEnd(), climbsFromTheStart()};
  const StageRun run = runStages(raceKeys(1, 2), carFileBytes(cars));
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  // Seven passes: the clock of the seventh is six ticks (0.33 s); the speeds
  // and bars are those of the sixth.
  EXPECT_EQ(run.row(finish, 16).substr(4, 13), "Clock    0.33");
  EXPECT_EQ(run.row(finish, 17).substr(4, 27), "Approaching  80 Mph  90 Mph");
  EXPECT_EQ(run.row(finish, 18).substr(4, 39), padded("QUICK TO ITS END") + " exceded MAX  ");
  EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("CLIMBS FROM THE START") + " WON");
  // Positions 21 and 27: lead 6 of 27.
  EXPECT_EQ(run.row(finish, 18).substr(45, 17), "TAKEOVER   22.22%");
  const Screen& screen = run.idleScreens[finish - 1];
  EXPECT_EQ(pixelRow(screen, 179, 40), barWithCar(9, 21, 5, 12, 40));
  EXPECT_EQ(pixelRow(screen, 195, 40), barWithCar(15, 27, 13, 12, 40));
}

TEST(Race, CarTwoPassingTheScaleFirstIsNamedWithABlank) {
  const std::vector<FixtureCar> cars = {raceCar("STEADY", {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0}),
                                        // Band 8 from the seventh pass on, and a 100 mph time it never reaches.
                                        raceCar("RUNAWAY", {-1, -1, -1, -1, -1, -1, -1, 1e30f, 0, 0})};
  const StageRun run = runStages(raceKeys(1, 2), carFileBytes(cars));
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 18).substr(4, 39), padded("RUNAWAY") + " exceded scale");
  EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("RUNAWAY") + " WON");
  EXPECT_EQ(run.row(finish, 17).substr(4, 27), "Approaching  40 Mph 100 Mph");
  const Screen& screen = run.idleScreens[finish - 1];
  // 2 + 3 + ... + 8 in seven passes, then 8 a pass: 643 at the 83rd pass.
  // Its box, from 631, reaches past the bar drawn at the pass before (635)
  // and is cut at the screen's edge.
  EXPECT_EQ(screen.at(630, 195), 13);
  for (int x = 631; x <= 639; ++x) EXPECT_EQ(screen.at(x, 195), 10) << x;
}

TEST(Race, BothCarsAtTheirLastBandInOnePassNamesCarOne) {
  const std::vector<FixtureCar> cars = {quickToItsEnd("FIRST"),
                                        // Band 2 at the first pass, then one a pass: band 8, its last, at the seventh.
                                        raceCar("SECOND", {-1, 0, 0, 0, 0, 0, 5, 0, 0, 0})};
  const StageRun run = runStages(raceKeys(1, 2), carFileBytes(cars));
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 18).substr(4, 39), padded("FIRST") + " exceded MAX  ");
  EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("SECOND") + " WON") << "the positions decide";
}

struct ScaleCase {
  const char* what;
  const char* keys;  // at the first menu
  int carLength;
  int ticks;
  int car1Box[2];
  int car2Box[2];
};

TEST(Race, TheThreeCarScales) {
  // The race of quickToItsEnd against climbsFromTheStart: positions 21 and 27
  // car scales. On Long, 10.5 - 6 = 4.5 rounds to 4 and 7.5 to 8.
  const ScaleCase cases[] = {
      {"Short", "LS", 48, 14, {36, 84}, {60, 108}},
      {"Medium (the start's scale)", "", 12, 54, {9, 21}, {15, 27}},
      {"Medium", "LM", 12, 54, {9, 21}, {15, 27}},
      {"Long", "LL", 6, 107, {4, 10}, {8, 14}},
  };
  const std::vector<FixtureCar> cars = {quickToItsEnd(), climbsFromTheStart()};
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const StageRun run = runStages(raceKeys(1, 2, c.keys), carFileBytes(cars));
    const int start = startOf(run);
    const int finish = finishOf(run);
    ASSERT_GT(start, 0);
    ASSERT_GT(finish, start);
    // The scale ticks, one car length apart from x = 1, in green.
    const Screen& setUp = run.idleScreens[start - 1];
    std::vector<int> ticks;
    for (int x = 0; x < 640; ++x)
      if (setUp.at(x, 155) == 2) ticks.push_back(x);
    ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 1 + static_cast<int>(i) * c.carLength);
    for (int y = 152; y <= 199; ++y)
      if ((y < 167 || y > 175) && (y < 183 || y > 191)) {
        EXPECT_EQ(setUp.at(ticks[1], y), 2) << y;
      }
    const Screen& screen = run.idleScreens[finish - 1];
    EXPECT_EQ(pixelRow(screen, 179, 150), barWithCar(c.car1Box[0], c.car1Box[1], 5, c.carLength, 150));
    EXPECT_EQ(pixelRow(screen, 195, 150), barWithCar(c.car2Box[0], c.car2Box[1], 13, c.carLength, 150));
    EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("CLIMBS FROM THE START") + " WON");
  }
}

// The tones from the first of frequency `hz` on.
std::vector<ToneLine> tonesFrom(const StageRun& run, int hz) {
  auto first = std::find_if(run.tones.begin(), run.tones.end(), [&](const ToneLine& t) { return t.frequencyHz == hz; });
  return {first, run.tones.end()};
}

TEST(Race, CountdownOfThreeTonesThenTheClock) {
  const std::vector<FixtureCar> cars = {quickToItsEnd(), climbsFromTheStart()};
  // The chart's key a second after the chart is up, when its tones have played.
  const StageRun probe = runStages(raceKeys(1, 2), carFileBytes(cars));
  const int chart = probe.firstIdleShowing(2, "Automobile acceleration curves");
  ASSERT_GT(chart, 0);
  const double chartKey = seconds(probe.idleTimes[chart - 1]) + 1;
  const StageRun run = runStages("S1{Enter}S2{Enter}{at " + std::to_string(chartKey) + "}xxxE", carFileBytes(cars));
  const std::vector<ToneLine> countdown = tonesFrom(run, 400);
  ASSERT_GE(countdown.size(), 3u);
  EXPECT_EQ(countdown[0].frequencyHz, 400);
  EXPECT_EQ(countdown[1].frequencyHz, 400);
  EXPECT_EQ(countdown[2].frequencyHz, 1500);
  EXPECT_EQ(countdown[0].durationUnits, 224);
  EXPECT_EQ(countdown[1].durationUnits, 224);
  EXPECT_EQ(countdown[2].durationUnits, 320);
  // 550 ms apart: 320.5 units.
  for (int i = 1; i <= 2; ++i) {
    const std::int64_t gap =
        countdown[static_cast<std::size_t>(i)].startUnit - countdown[static_cast<std::size_t>(i) - 1].startUnit;
    EXPECT_GE(gap, 320);
    EXPECT_LE(gap, 321);
  }
}

TEST(Race, WithTheSoundOffNoToneAndTheClockStartsAtOnce) {
  const std::vector<FixtureCar> cars = {quickToItsEnd(), climbsFromTheStart()};
  const StageRun on = runStages(raceKeys(1, 2), carFileBytes(cars));
  const StageRun off = runStages(raceKeys(1, 2, "T"), carFileBytes(cars));
  ASSERT_GT(finishOf(on), 0);
  ASSERT_GT(finishOf(off), 0);
  const auto raceTime = [](const StageRun& run) {
    return run.idleTimes[static_cast<std::size_t>(finishOf(run)) - 1] -
           run.idleTimes[static_cast<std::size_t>(startOf(run)) - 1];
  };
  // The start key arrives 100 ms after the prompt; seven passes (six waits of
  // one tick); the winner's 29 characters with 40 ms after each.
  EXPECT_EQ(raceTime(off), 100 * kNanosPerMilli + 6 * kNanosPerClockTick + 29 * 40 * kNanosPerMilli);
  EXPECT_EQ(raceTime(on) - raceTime(off), 2 * 550 * kNanosPerMilli) << "the countdown's two pauses";
  const int toggled = off.firstIdleShowing(22, "[S]elect car");
  ASSERT_GT(toggled, 0);
  for (const ToneLine& tone : off.tones) {
    const bool menuOrTitle = tone.frequencyHz < 2000 && tone.frequencyHz != 1600 && tone.frequencyHz != 400 &&
                             tone.frequencyHz != 1500 && tone.frequencyHz != 66;
    EXPECT_TRUE(menuOrTitle) << tone.frequencyHz;
  }
  EXPECT_EQ(finishOf(off), finishOf(on) + 1) << "one more idle point, the T";
  EXPECT_EQ(off.row(finishOf(off), 14), on.row(finishOf(on), 14));
}

TEST(Race, AKeyTypedDuringTheRaceAnswersTheContinuePrompt) {
  const std::vector<FixtureCar> cars = {raceCar("ONE", {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0}),
                                        raceCar("TWO", {2.5f, 4, 5.5f, 7.23f, 9.47f, 12.1f, 0, 0, 0, 0})};
  const StageRun probe = runStages(raceKeys(1, 2), carFileBytes(cars));
  ASSERT_GT(finishOf(probe), 0);
  const double started = seconds(probe.idleTimes[static_cast<std::size_t>(startOf(probe)) - 1]);
  const double finished = seconds(probe.idleTimes[static_cast<std::size_t>(finishOf(probe)) - 1]);
  ASSERT_GT(finished - started, 5) << "a race long enough to type into";
  const double during = started + 3;
  const StageRun run = runStages("S1{Enter}S2{Enter}xx{at " + std::to_string(during) + "}kE", carFileBytes(cars));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(finishOf(run), 0) << "the prompt never waited";
  const int listAgain = startOf(run) + 1;
  ASSERT_LE(static_cast<std::size_t>(listAgain), run.idleScreens.size());
  EXPECT_EQ(run.row(listAgain, 22).substr(0, 12), "[S]elect car");
  EXPECT_EQ(run.idleTimes[static_cast<std::size_t>(listAgain) - 1],
            probe.idleTimes[static_cast<std::size_t>(finishOf(probe)) - 1])
      << "the list comes back as soon as the race has ended";
}

// The clock line's reading at the finish.
double finishClock(const StageRun& run) { return std::stod(run.row(finishOf(run), 16).substr(10, 8)); }

TEST(Race, ARaceAcrossMidnightEndsAsTheSameRaceAtNoon) {
  // Rung times half a tick away from the clock's readings, so that the
  // coarser time of day near midnight cannot move a band step.
  const std::vector<FixtureCar> cars = {raceCar("ONE", {3, 4.53f, 6.13f, 8, 10.2f, 13, 0, 0, 0, 0}),
                                        raceCar("TWO", {2.5f, 4, 5.5f, 7.23f, 9.47f, 12.1f, 0, 0, 0, 0})};
  const StageRun noon = runStages(raceKeys(1, 2), carFileBytes(cars));
  StageSetup late;
  late.startTimeOfDay = (23 * 3600 + 59 * 60 + 50) * kNanosPerSecond;
  const StageRun midnight = runStages(raceKeys(1, 2), carFileBytes(cars), late);
  const int finish = finishOf(noon);
  ASSERT_GT(finish, 0);
  ASSERT_EQ(finishOf(midnight), finish);
  // The clock started before midnight and ran well past it.
  const double startOfDay = 86390 + seconds(midnight.idleTimes[static_cast<std::size_t>(startOf(midnight)) - 1]);
  ASSERT_LT(startOfDay + 1.2, 86400);
  EXPECT_GT(finishClock(midnight), 86400 - startOfDay + 2);
  EXPECT_NEAR(finishClock(midnight), finishClock(noon), 0.011);
  for (const int row : {14, 17, 18}) EXPECT_EQ(midnight.row(finish, row), noon.row(finish, row)) << row;
  for (const int y : {179, 195})
    EXPECT_EQ(pixelRow(midnight.idleScreens[finish - 1], y, 639), pixelRow(noon.idleScreens[finish - 1], y, 639));
  EXPECT_EQ(midnight.carFileAfter, noon.carFileAfter);
}

TEST(Race, CurvesOfNaNInfinityAndHugeTimesStillEndAtTheScale) {
  // Neither car ever steps up a band: a time that is not a number or is
  // infinite never lies behind the clock. Both end at 641 in band 1.
  const std::vector<FixtureCar> cars = {raceCar("ODD", {kNaN, kInf, -kInf, 1e38f, -5, 0, kNaN, 1e38f, kNaN, kInf}),
                                        raceCar("ODDER", {1e38f, kNaN, 0, -1e38f, kInf, -kInf, 1e38f, 0, 0, 0})};
  const StageRun run = runStages(raceKeys(1, 2), carFileBytes(cars));
  ASSERT_EQ(run.exitStatus, 0);
  EXPECT_GT(run.firstIdleShowing(2, "Automobile acceleration curves"), 0);
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 18).substr(4, 38), padded("ODD") + "exceded scale");
  EXPECT_EQ(run.row(finish, 17).substr(4, 27), "Approaching  30 Mph  30 Mph");
  EXPECT_EQ(run.row(finish, 14).substr(46, 17), "ITS A DEAD TIE ! ");
  EXPECT_EQ(run.carFileAfter, carFileBytes(cars));
}

}  // namespace
}  // namespace racetime
