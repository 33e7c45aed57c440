// The race clock, also across midnight.

#include "model/race/race_clock.h"

#include <gtest/gtest.h>

#include "console/time/clock_tick.h"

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

}  // namespace
}  // namespace racetime
