// The readouts printed on every pass, against the same lines printed through
// setTemplate and formatNumber: the same pixels on the whole screen for the
// race clock of every pass of the longest races at the slowest, the usual and
// the fastest pace, started at noon, at midnight and just before it, and for
// every pair of speeds a pass can show.

#include "stages/race/race_readouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/graphics/graphics.h"
#include "console/text/template.h"
#include "console/text/text_output.h"
#include "model/race/one_race.h"
#include "model/race/race_clock.h"
#include "support/test_console.h"
#include "system/time/clock_tick.h"

namespace racetime {
namespace {

// The clock line as the template prints it.
void printClockByTemplate(Console& console, float raceClock) {
  setTextColour(console, 10);
  Template clock;
  setTemplate(clock, "Clock ####.##");
  moveCursor(console, 16, 5);
  printText(console, formatNumber(clock, raceClock));
}

// The speeds line as the template prints it, and the bars.
void printSpeedsByTemplate(Console& console, const RaceState& race) {
  Template speeds;
  setTemplate(speeds, "Approaching ### Mph ### Mph");
  moveCursor(console, 17, 5);
  printText(console, formatNumber(speeds, approachSpeed(race.car1)));
  printText(console, formatNumber(speeds, approachSpeed(race.car2)));
  fillBox(console, 0, 178, race.car1.position, 180, 5);
  fillBox(console, 0, 194, race.car2.position, 196, 13);
}

bool sameScreen(const Console& a, const Console& b) {
  return std::memcmp(a.screen.pixels.data(), b.screen.pixels.data(), a.screen.pixels.size()) == 0;
}

TEST(RaceReadouts, ClockLineIsTheTemplatesAtEveryPass) {
  TestConsole shown;
  TestConsole byTemplate;
  const int passes = mostPasses(0.5f);
  int differing = 0;
  for (const Nanos start : {Nanos{0}, 12 * 3600 * kNanosPerSecond, 86'399 * kNanosPerSecond + 900'000'000})
    for (const Nanos interval : {100 * kNanosPerClockTick, kNanosPerClockTick, kNanosPerClockTick / 100'000}) {
      const PassClock clock = passClock(start, interval, passes);
      RaceState race;
      for (const float raceClock : clock.raceClocks) {
        race.raceClock = raceClock;
        showClockLine(shown.console, race);
        printClockByTemplate(byTemplate.console, raceClock);
        if (!sameScreen(shown.console, byTemplate.console) && ++differing <= 5)
          ADD_FAILURE() << "at the race clock " << raceClock << ": [" << shown.row(16) << "] instead of ["
                        << byTemplate.row(16) << "]";
      }
    }
  EXPECT_EQ(differing, 0);
}

TEST(RaceReadouts, SpeedsLineIsTheTemplatesForEveryPairOfBands) {
  for (int band1 = 1; band1 <= 9; ++band1)
    for (int band2 = 1; band2 <= 9; ++band2) {
      TestConsole shown;
      TestConsole byTemplate;
      RaceState race;
      race.car1 = {static_cast<float>(band1), 9, 10.0f * band1};
      race.car2 = {static_cast<float>(band2), 9, 20.0f * band2};
      showPassReadouts(shown.console, race);
      printSpeedsByTemplate(byTemplate.console, race);
      EXPECT_TRUE(sameScreen(shown.console, byTemplate.console))
          << "bands " << band1 << " and " << band2 << ": [" << shown.row(17) << "] instead of [" << byTemplate.row(17)
          << "]";
    }
}

}  // namespace
}  // namespace racetime
