// The program's timed waits: here the pace of the race's passes.

#include "console/time/waits.h"

#include <gtest/gtest.h>

#include "console/platform.h"
#include "support/test_console.h"
#include "system/time/clock_tick.h"

namespace racetime {
namespace {

TEST(PassPace, PassNIsDueNIntervalsAfterTheFirst) {
  TestConsole test;
  Console& console = test.console;
  const Nanos start = console.platform.now();
  PassPace pace = startPassPace(console, kNanosPerClockTick);
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + kNanosPerClockTick);
  // A pass that ran late (here: 70 ms of other waits) does not push back the
  // ones after it.
  pause(console, 70);
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + kNanosPerClockTick + 70 * kNanosPerMilli) << "already due: no wait";
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + 3 * kNanosPerClockTick);
}

TEST(PassPace, AnIntervalOfZeroNeverWaits) {
  TestConsole test;
  Console& console = test.console;
  const Nanos start = console.platform.now();
  PassPace pace = startPassPace(console, 0);
  for (int i = 0; i < 5; ++i) waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start);
}

}  // namespace
}  // namespace racetime
