// One race by the rules alone: how it ends and who wins, on every scale, with
// the watcher seeing each pass.

#include "model/race/one_race.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "system/time/clock_tick.h"

namespace racetime {
namespace {

using Curve = std::array<float, kCurveValues>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Nanos kNoon = 12LL * 3600 * kNanosPerSecond;

CarRecord carWith(const Curve& curve) {
  CarRecord car;
  car.curve = curve;
  return car;
}

// Six times of 0 and no 90 mph time: band 2 at the second pass (the first
// clock above 0), band 7, the end of its data, at the seventh, by when it has
// come 1 + 2 + ... + 6 = 21 car scales.
const Curve kQuickToItsEnd = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Every time negative: a band up from the first pass, data to 100 mph; 2 + 3
// + ... + 7 = 27 car scales after six passes.
const Curve kClimbsFromTheStart = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
const Curve kSteady = {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0};
// Band 8 from the seventh pass on, and a 100 mph time it never reaches.
const Curve kRunaway = {-1, -1, -1, -1, -1, -1, -1, 1e30f, 0, 0};
// Band 2 at the first pass, then one a pass: band 8, its last, at the seventh.
const Curve kSecond = {-1, 0, 0, 0, 0, 0, 5, 0, 0, 0};
// Never a band up: a time that is not a number never lies behind the clock.
const Curve kNeverSteps = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0, 0};

struct RaceCase {
  const char* what;
  Curve car1;
  Curve car2;
  float carScale;
  RaceOutcome outcome;
  int endReason;
  int endedBy;
  int passes;
  float position1;
  float position2;
};

TEST(OneRace, EndsAndIsDecidedByTheRules) {
  const RaceCase cases[] = {
      {"car 1 out of data behind car 2: car 2 wins", kQuickToItsEnd, kClimbsFromTheStart, 1, RaceOutcome::car2Won, 1, 1,
       7, 21, 27},
      {"the same on the Short scale", kQuickToItsEnd, kClimbsFromTheStart, 4, RaceOutcome::car2Won, 1, 1, 7, 84, 108},
      {"the same on the Long scale", kQuickToItsEnd, kClimbsFromTheStart, 0.5f, RaceOutcome::car2Won, 1, 1, 7, 10.5f,
       13.5f},
      {"car 2 out of data behind car 1: car 1 wins", kClimbsFromTheStart, kQuickToItsEnd, 1, RaceOutcome::car1Won, 1, 2,
       7, 27, 21},
      {"car 2 past the scale first and ahead", kSteady, kRunaway, 1, RaceOutcome::car2Won, 2, 2, 83, 112, 643},
      {"both at their last band in one pass: car 1 ended it", kQuickToItsEnd, kSecond, 1, RaceOutcome::car2Won, 1, 1, 7,
       21, 27},
      {"the same curve twice: a dead tie past the scale", kSteady, kSteady, 1, RaceOutcome::deadTie, 2, 1, 204, 643,
       643},
      {"never a band up: both past the scale at pass 641", kNeverSteps, kNeverSteps, 1, RaceOutcome::deadTie, 2, 1, 641,
       641, 641},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PassClock clock = passClock(kNoon, kNanosPerClockTick, mostPasses(c.carScale));
    const RaceFinish finish = runOneRace(carWith(c.car1), carWith(c.car2), c.carScale, clock);
    EXPECT_EQ(finish.outcome, c.outcome);
    EXPECT_EQ(finish.race.endReason, c.endReason);
    EXPECT_EQ(carThatEnded(finish.race), c.endedBy);
    EXPECT_EQ(finish.passes, c.passes);
    EXPECT_EQ(finish.race.car1.position, c.position1);
    EXPECT_EQ(finish.race.car2.position, c.position2);
  }
}

TEST(OneRace, AWinsTakeoverIsTheLeadOverTheWinnersPosition) {
  const PassClock clock = passClock(kNoon, kNanosPerClockTick, mostPasses(1));
  const RaceFinish won = runOneRace(carWith(kQuickToItsEnd), carWith(kClimbsFromTheStart), 1, clock);
  EXPECT_EQ(won.lead, 6);
  EXPECT_EQ(won.winnerPosition, 27);
  EXPECT_EQ(won.takeoverShare, 6.0f / 27);
  EXPECT_EQ(takeoverPercent(won.lead, won.winnerPosition), 600.0f / 27) << "22.22 on the screen";
  const RaceFinish tie = runOneRace(carWith(kSteady), carWith(kSteady), 1, clock);
  EXPECT_EQ(tie.lead, 0);
  EXPECT_EQ(tie.winnerPosition, 0);
  EXPECT_EQ(tie.takeoverShare, 0);
}

TEST(OneRace, TheMostPassesOfEachScaleIsReachedByCarsThatNeverStepUp) {
  const struct {
    float carScale;
    int passes;
  } scales[] = {{4, 161}, {1, 641}, {0.5f, 1281}};
  for (const auto& scale : scales) {
    SCOPED_TRACE(scale.carScale);
    EXPECT_EQ(mostPasses(scale.carScale), scale.passes);
    const PassClock clock = passClock(kNoon, kNanosPerClockTick, mostPasses(scale.carScale));
    const RaceFinish finish = runOneRace(carWith(kNeverSteps), carWith(kNeverSteps), scale.carScale, clock);
    EXPECT_EQ(finish.passes, scale.passes);
    EXPECT_EQ(finish.race.carLength, 12 * scale.carScale);
  }
}

// Keeps what it was shown.
struct Recorder {
  std::vector<float> clocksRead;
  std::vector<float> positionsAfterPasses;
  void clockRead(const RaceState& race) { clocksRead.push_back(race.raceClock); }
  void passRun(const RaceState& race) { positionsAfterPasses.push_back(race.car1.position); }
};

TEST(OneRace, TheWatcherSeesEveryClockAndEveryPassThatGoesOn) {
  const PassClock clock = passClock(kNoon, kNanosPerClockTick, mostPasses(1));
  Recorder recorder;
  std::vector<int> passesAsked;
  const auto clockOfPass = [&](int pass) {
    passesAsked.push_back(pass);
    return raceClockOfPass(clock, pass);
  };
  const RaceFinish finish =
      runOneRace(carWith(kQuickToItsEnd), carWith(kClimbsFromTheStart), 1, clock.raceStart, clockOfPass, recorder);
  EXPECT_EQ(passesAsked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << "each pass's clock once, in order";
  ASSERT_EQ(recorder.clocksRead.size(), 7u);
  for (std::size_t n = 0; n < 7; ++n) EXPECT_EQ(recorder.clocksRead[n], clock.raceClocks[n]) << n;
  EXPECT_EQ(finish.race.raceClock, clock.raceClocks[6]) << "the race time is the last pass's clock";
  EXPECT_EQ(finish.race.raceStart, clock.raceStart);
  // Six passes go on; the seventh ends the race before the advances.
  EXPECT_EQ(recorder.positionsAfterPasses, (std::vector<float>{1, 3, 6, 10, 15, 21}));
}

}  // namespace
}  // namespace racetime
