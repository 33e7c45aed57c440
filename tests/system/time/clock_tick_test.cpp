/*
 * Checks that nanoseconds since midnight become whole clock ticks by rounding down: one second is
 * about 18.2 ticks and gives 18, and the day's last nanosecond gives 1573040.
 */
#include "system/time/clock_tick.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

constexpr Nanos kHour = 3600 * kNanosPerSecond;

TEST(ClockTicks, CountsWholeTicksSinceMidnight) {
  struct {
    Nanos timeOfDay;
    std::int64_t ticks;
  } const cases[] = {
      {0, 0},          {54'925'493, 0},  // a tick is 65536 / 1193180 s = 54925493.2 ns
      {54'925'494, 1}, {kNanosPerSecond, 18}, {12 * kHour, 786'520}, {24 * kHour - 1, 1'573'040},
  };
  for (const auto& c : cases) EXPECT_EQ(clockTicksAt(c.timeOfDay), c.ticks) << c.timeOfDay << " ns";
}

}  // namespace
}  // namespace racetime
