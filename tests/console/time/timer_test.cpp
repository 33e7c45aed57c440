/*
 * Checks that readTimer gives the time of day as whole clock ticks times the tick length, starting
 * again at midnight. Each test starts a console at a chosen time of day and moves its clock on by
 * pause or sleepUntil, so the readings don't depend on the real time.
 */
#include "console/time/timer.h"

#include <gtest/gtest.h>

#include "console/time/waits.h"
#include "support/test_console.h"

namespace racetime {
namespace {

constexpr Nanos kHour = 3600 * kNanosPerSecond;

TestConsole startingAt(Nanos timeOfDay) {
  HeadlessOptions options;
  options.startTimeOfDay = timeOfDay;
  return TestConsole(options);
}

TEST(Timer, ReadsTicksTimesTheTickLengthInSinglePrecision) {
  TestConsole t = startingAt(12 * kHour);
  EXPECT_EQ(readTimer(t.console), 786'520.0f * 0.0549254932f);
  EXPECT_NEAR(readTimer(t.console), 43200.0, 0.01);
}

TEST(Timer, StepsOncePerTick) {
  TestConsole t = startingAt(0);
  EXPECT_EQ(readTimer(t.console), 0.0f);
  t.platform.sleepUntil(t.console.screen, 54'925'493);
  // The first tick ends between these two nanoseconds, so the reading must be rounded down.
  EXPECT_EQ(readTimer(t.console), 0.0f);
  t.platform.sleepUntil(t.console.screen, 54'925'494);
  EXPECT_EQ(readTimer(t.console), kTimerReadingStep);
}

TEST(Timer, TwoReadingsWithinOneTickAreEqual) {
  // Noon is 0.0195 ticks into tick 786520; the next tick begins 53.8 ms later.
  TestConsole t = startingAt(12 * kHour);
  const float first = readTimer(t.console);
  // 53 ms stops just short of the next tick at 53.8 ms; one more passes it.
  pause(t.console, 53);
  EXPECT_EQ(readTimer(t.console), first);
  pause(t.console, 1);
  EXPECT_GT(readTimer(t.console), first);
  EXPECT_NEAR(readTimer(t.console) - first, kTimerReadingStep, 0.01);
}

TEST(Timer, FallsBackToNearZeroJustAfterMidnight) {
  TestConsole t = startingAt(24 * kHour - kNanosPerSecond);
  // The tolerance covers one tick, about 0.055 s.
  EXPECT_NEAR(readTimer(t.console), 86399.0, 0.06);
  pause(t.console, 1500);
  // Half a second into the new day: 9 ticks.
  EXPECT_EQ(readTimer(t.console), 9.0f * kTimerReadingStep);
}

}  // namespace
}  // namespace racetime
