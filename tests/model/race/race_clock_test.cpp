// The race clock, also across midnight, and its reading at each pass of a
// race that keeps its pace.

#include "model/race/race_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "system/time/clock_tick.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"

namespace racetime {
namespace {

// A timer reading of `ticks` clock ticks, as the timer gives it.
float reading(int ticks) { return static_cast<float>(ticks) * kTimerReadingStep; }

TEST(RaceClock, SecondsSinceTheStart) {
  const float start = reading(786432);  // 12:00:00
  EXPECT_EQ(raceClockAt(start, start), 0);
  EXPECT_EQ(raceClockAt(reading(786432 + 182), start), reading(786432 + 182) - start);
}

TEST(RaceClock, CarriesOnAcrossMidnight) {
  constexpr int kLastTickOfTheDay = 1573040;  // 23:59:59.99
  const float start = reading(kLastTickOfTheDay - 100);
  const float beforeMidnight = raceClockAt(reading(kLastTickOfTheDay), start);
  EXPECT_NEAR(beforeMidnight, 100 * kTimerReadingStep, 0.01);
  // The timer falls back to 0 at midnight; the clock goes on from the day's
  // length, 86400 seconds, instead of going negative.
  const float afterMidnight = raceClockAt(reading(0), start);
  EXPECT_GE(afterMidnight, beforeMidnight);
  EXPECT_NEAR(afterMidnight, 86400 - start, 1e-6);
  const float later = raceClockAt(reading(100), start);
  EXPECT_NEAR(later, 86400 - start + 100 * kTimerReadingStep, 1e-4);
}

constexpr Nanos kNoon = 12LL * 3600 * kNanosPerSecond;
// 04:33:04, 16384 s after midnight, is exactly the start of clock tick 298295.
constexpr Nanos kTickStart = 16384LL * kNanosPerSecond;

// The passes of `clock` at which the race clock moves on from the pass before.
std::vector<int> stepsOf(const PassClock& clock) {
  std::vector<int> steps;
  for (std::size_t n = 1; n < clock.raceClocks.size(); ++n)
    if (clock.raceClocks[n] != clock.raceClocks[n - 1]) steps.push_back(static_cast<int>(n));
  return steps;
}

TEST(PassClock, EachPassReadsTheTimerItsIntervalsAfterTheStart) {
  const PassClock clock = passClock(kNoon, kNanosPerClockTick, 4);
  EXPECT_EQ(clock.raceStart, timerReadingAt(kNoon));
  ASSERT_EQ(clock.raceClocks.size(), 4u);
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(clock.raceClocks[static_cast<std::size_t>(n)],
              timerReadingAt(kNoon + n * kNanosPerClockTick) - timerReadingAt(kNoon))
        << n;
  EXPECT_EQ(clock.raceClocks[0], 0) << "the first pass is the start";
  EXPECT_GT(clock.raceClocks[1], 0) << "noon is late in its tick: the next pass is in the next tick";
}

TEST(PassClock, AtTwoPassesATickThePlaceInTheTickDecidesWhichPassesStep) {
  const Nanos half = *passIntervalFromText("2");
  // Just after a tick begins: passes 2, 4, 6 are the first of their ticks.
  EXPECT_EQ(stepsOf(passClock(kTickStart + 1000, half, 7)), (std::vector<int>{2, 4, 6}));
  // Three quarters into a tick: passes 1, 3, 5.
  EXPECT_EQ(stepsOf(passClock(kTickStart + 3 * kNanosPerClockTick / 4, half, 7)), (std::vector<int>{1, 3, 5}));
}

TEST(PassClock, FromTheVeryStartOfATickOnePassATickReadsEachTickOnePassLate) {
  // The interval is the tick rounded down to a whole nanosecond, so from the
  // first nanosecond of a tick every later pass comes a fraction of a
  // nanosecond before its tick begins, as a headless race started there does.
  const PassClock clock = passClock(kTickStart, kNanosPerClockTick, 4);
  EXPECT_EQ(clock.raceClocks[1], 0);
  EXPECT_EQ(stepsOf(clock), (std::vector<int>{2, 3}));
  // One nanosecond later, each pass is in a tick of its own.
  EXPECT_EQ(stepsOf(passClock(kTickStart + 1, kNanosPerClockTick, 4)), (std::vector<int>{1, 2, 3}));
}

TEST(PassClock, RunsOnAcrossMidnight) {
  const Nanos lateStart = (23 * 3600 + 59 * 60 + 59) * kNanosPerSecond;
  const PassClock clock = passClock(lateStart, kNanosPerClockTick, 60);
  for (std::size_t n = 1; n < clock.raceClocks.size(); ++n)
    EXPECT_GE(clock.raceClocks[n], clock.raceClocks[n - 1]) << n;
  EXPECT_NEAR(clock.raceClocks.back(), 59 * kSecondsPerClockTick, kSecondsPerClockTick);
}

TEST(PassClock, APassBeyondThoseWorkedOutAheadIsWorkedOutTheSame) {
  const PassClock longer = passClock(kNoon, kNanosPerClockTick, 100);
  const PassClock shorter = passClock(kNoon, kNanosPerClockTick, 10);
  for (const int n : {9, 10, 50, 99})
    EXPECT_EQ(raceClockOfPass(shorter, n), longer.raceClocks[static_cast<std::size_t>(n)]) << n;
  // Far beyond, at the longest interval a time may be: no overflow.
  const PassClock slow = passClock(kNoon, static_cast<Nanos>(kMaxSeconds) * kNanosPerSecond, 2);
  EXPECT_TRUE(std::isfinite(raceClockOfPass(slow, 1'000'000)));
}

}  // namespace
}  // namespace racetime
