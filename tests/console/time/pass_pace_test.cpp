// The pace of the race's passes.

#include "console/time/pass_pace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/platform.h"
#include "console/time/waits.h"
#include "support/test_console.h"

namespace racetime {
namespace {

// Due times are counted from the start, not from the previous pass, so a delay does not add up
// over the passes.
TEST(PassPace, PassNIsDueNIntervalsAfterTheFirst) {
  TestConsole test;
  Console& console = test.console;
  console.passInterval = kNanosPerClockTick;
  const Nanos start = console.platform.now();
  PassPace pace = startPassPace(console);
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + kNanosPerClockTick);
  // A pass that ran late (here: 70 ms of other waits) does not push back the
  // ones after it.
  pause(console, 70);
  // One tick of 54.9 ms and the 70 ms pause make 124.9 ms, past the second due time of 109.9 ms.
  // The third, at 164.8 ms, is still ahead.
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + kNanosPerClockTick + 70 * kNanosPerMilli) << "already due: no wait";
  waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start + 3 * kNanosPerClockTick);
}

// With no interval each due time equals the start, so the virtual clock must not move.
TEST(PassPace, AnIntervalOfZeroNeverWaits) {
  TestConsole test;
  Console& console = test.console;
  console.passInterval = 0;
  const Nanos start = console.platform.now();
  PassPace pace = startPassPace(console);
  for (int i = 0; i < 5; ++i) waitForNextPass(console, pace);
  EXPECT_EQ(console.platform.now(), start);
}

// The interval is the unrounded tick, 54925493.22 ns, divided by the rate: 0.01 gives 5492549322,
// where a tick rounded first would give 5492549300. Rates from 0.01 to 100000 are taken, both ends
// included.
TEST(PassPace, ARateOfPassesATickGivesTheIntervalToTheNearestNanosecond) {
  const struct {
    std::string text;
    std::optional<Nanos> interval;
  } cases[] = {
      {"1", 54'925'493},       {"2", 27'462'747},    {"0.5", 109'850'986},     {"1e3", 54'925},
      {"0.01", 5'492'549'322}, {"100000", 549},      {"0.0099", std::nullopt}, {"100001", std::nullopt},
      {"", std::nullopt},      {"2x", std::nullopt}, {" 2", std::nullopt},     {"nan", std::nullopt},
      {"inf", std::nullopt},   {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(passIntervalFromText(c.text), c.interval) << '"' << c.text << '"';
}

}  // namespace
}  // namespace racetime
