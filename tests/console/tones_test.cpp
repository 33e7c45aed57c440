// playTone on the console's tone player: the speaker setting, the duration
// in units, the range, the wait for room in a full queue, the stop and the
// drain.

#include "console/tones.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

#include "console/sound/sound.h"
#include "support/case_name.h"
#include "support/test_console.h"
#include "system/runtime_error.h"

namespace racetime {

// Stands outside the unnamed namespace so that googletest can find it through the namespace of
// ToneStart.
void PrintTo(const ToneStart& t, std::ostream* out) {
  *out << "{" << t.startUnit << " " << t.frequencyHz << " Hz " << t.durationUnits << "}";
}

namespace {

// The player's timeline as the tests see it: the tones it starts while the
// test runs it on by hand (the virtual clock stays where it is meanwhile).
std::vector<ToneStart> runOn(TonePlayer& player, std::int64_t units) {
  // Collects the tones that begin within these units; one already sounding is not listed again.
  std::vector<ToneStart> started;
  player.advance(units, &started);
  return started;
}

struct DurationCase {
  double ticks;
  int units;
};

void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.ticks << " ticks, " << c.units << " units"; }

class ToneDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(ToneDuration, SoundsForWholeUnitsOfAThirtySecondTick) {
  TestConsole t;
  TonePlayer& player = t.console.sound.player;
  playTone(t.console, 66, GetParam().ticks);
  const int units = GetParam().units;
  EXPECT_EQ(runOn(player, 1), (std::vector<ToneStart>{{1, 66, units}}));
  runOn(player, units - 1);
  EXPECT_NE(player.soundingDivisor(), 0);
  EXPECT_FALSE(player.idle());
  runOn(player, 1);
  EXPECT_EQ(player.soundingDivisor(), 0);
  EXPECT_TRUE(player.idle());
}

INSTANTIATE_TEST_SUITE_P(Ticks, ToneDuration,
                         ::testing::Values(DurationCase{7, 224}, DurationCase{1, 32}, DurationCase{0.5, 16},
                                           DurationCase{0.3, 10}, DurationCase{0.2, 6},
                                           // halves to even; nothing shorter than one unit
                                           DurationCase{0.015625, 1}, DurationCase{0.046875, 2},
                                           DurationCase{0.078125, 2}, DurationCase{0.001, 1},
                                           DurationCase{65536, 2097152}),
                         [](const auto& testCase) {
                           std::ostringstream ticks;
                           ticks << testCase.param.ticks << "_ticks";
                           return caseName(ticks.str());
                         });

TEST(Tones, SpeakerSettingIsTheWholePartOf1193182OverTheFrequency) {
  struct {
    double frequencyHz;
    // The quotient is cut, not rounded: 1193182 / 400 is 2982.96 and gives 2982. The frequency is
    // first rounded to a whole number, halves to even, so 37.5 counts as 38 and gives 31399.
    int divisor;
  } const cases[] = {{400, 2982}, {800, 1491}, {1000, 1193}, {37, 32248}, {32767, 36}, {37.5, 31399}};
  for (const auto& c : cases) {
    TestConsole t;
    playTone(t.console, c.frequencyHz, 1);
    runOn(t.console.sound.player, 1);
    EXPECT_EQ(t.console.sound.player.soundingDivisor(), c.divisor) << c.frequencyHz << " Hz";
  }
}

TEST(Tones, ThreeMenuTonesReturnAtOnceAndPlayBackToBack) {
  TestConsole t;
  playTone(t.console, 800, 1);
  playTone(t.console, 900, 1);
  playTone(t.console, 1000, 1);
  EXPECT_EQ(t.platform.now(), 0);
  EXPECT_EQ(runOn(t.console.sound.player, 200), (std::vector<ToneStart>{{1, 800, 32}, {33, 900, 32}, {65, 1000, 32}}));
  EXPECT_TRUE(t.console.sound.player.idle());
  // The last tone ended at unit 97; for an idle player silenceUnit is the present unit.
  EXPECT_EQ(t.console.sound.player.silenceUnit(), 200);
}

TEST(Tones, AToneQueuedWhilePlayingJoinsTheQueueWithoutGap) {
  TestConsole t;
  TonePlayer& player = t.console.sound.player;
  playTone(t.console, 400, 1);
  runOn(player, 20);
  playTone(t.console, 500, 0.5);
  // The first tone ends at unit 1 + 32 = 33, and the second starts in that same unit.
  EXPECT_EQ(runOn(player, 100), (std::vector<ToneStart>{{33, 500, 16}}));
}

TEST(Tones, TheThirtyThirdToneWaitsUntilTheFirstHasPlayed) {
  TestConsole t;
  // These fill the queue exactly, so none of the calls has to wait and the clock stands still.
  for (int i = 0; i < kToneQueueCapacity; ++i) playTone(t.console, 1000 + i, 1);
  EXPECT_EQ(t.platform.now(), 0);
  EXPECT_EQ(t.console.sound.player.unitsElapsed(), 0);

  playTone(t.console, 2000, 1);
  // The first tone sounded from unit 1 for 32 units; the wait ends just as it
  // is taken out.
  EXPECT_EQ(t.platform.now(), nanosAtUnit(33));
  EXPECT_EQ(t.console.sound.player.unitsElapsed(), 33);
  // One unit before the first tone, then 33 tones of 32 units without a gap.
  EXPECT_EQ(t.console.sound.player.silenceUnit(), 1 + 33 * 32);
}

TEST(Tones, DurationZeroStopsTheSoundingToneAndKeepsTheQueue) {
  TestConsole t;
  TonePlayer& player = t.console.sound.player;
  playTone(t.console, 800, 1);
  playTone(t.console, 900, 1);
  runOn(player, 10);
  // The 800 tone is cut off at unit 10. The 900 tone stays queued but does not start by itself,
  // however long the player runs on.
  playTone(t.console, 800, 0);
  EXPECT_EQ(player.soundingDivisor(), 0);
  EXPECT_FALSE(player.idle());
  EXPECT_TRUE(runOn(player, 500).empty());

  playTone(t.console, 1000, 1);
  // The new tone sets the player going again at unit 510, so the kept 900 tone starts at 511 and
  // the new one follows at 543.
  EXPECT_EQ(runOn(player, 100), (std::vector<ToneStart>{{511, 900, 32}, {543, 1000, 32}}));
}

TEST(Tones, DurationZeroWhileIdleDoesNothing) {
  TestConsole t;
  playTone(t.console, 800, 0);
  EXPECT_TRUE(t.console.sound.player.idle());
  EXPECT_TRUE(runOn(t.console.sound.player, 10).empty());
}

TEST(Tones, ArgumentsOutOfRangeAreError5) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 36.5 rounds to the even 36 and is refused, while 36.6 below rounds to 37 and is accepted. The
  // last pair shows that the frequency is checked even for duration 0.
  struct {
    double frequencyHz;
    double ticks;
  } const bad[] = {{36, 1},  {36.5, 1},   {-400, 1},       {0, 1},     {32768, 1},
                   {nan, 1}, {400, -0.1}, {400, 65536.01}, {400, nan}, {36, 0}};
  for (const auto& c : bad) {
    TestConsole t;
    try {
      playTone(t.console, c.frequencyHz, c.ticks);
      ADD_FAILURE() << "no error for " << c.frequencyHz << " Hz, " << c.ticks << " ticks";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.errorNumber, error::illegalFunctionCall);
      EXPECT_EQ(e.place, place::sound);
    }
    // A refused call must leave nothing in the queue.
    EXPECT_TRUE(t.console.sound.player.idle());
  }
  TestConsole t;
  EXPECT_NO_THROW(playTone(t.console, 37, 1));
  EXPECT_NO_THROW(playTone(t.console, 36.6, 65536));
}

TEST(Tones, EndOfProgramAlsoPlaysTonesLeftAfterAStop) {
  TestConsole t;
  playTone(t.console, 800, 1);
  playTone(t.console, 900, 1);
  t.console.sound.player.advance(5);
  playTone(t.console, 800, 0);
  drainTones(t.console);
  EXPECT_TRUE(t.console.sound.player.idle());
  // The stopped tone counts for its 5 units alone. Draining sets the player going again, and the
  // 900 tone starts one unit later and sounds for 32.
  EXPECT_EQ(t.console.sound.player.unitsElapsed(), 5 + 1 + 32);
}

TEST(Tones, StopTonesEmptiesTheQueue) {
  TestConsole t;
  for (int i = 0; i < 5; ++i) playTone(t.console, 500, 1);
  // Unlike a tone of duration 0, this drops the waiting tones too.
  stopTones(t.console);
  EXPECT_TRUE(t.console.sound.player.idle());
  EXPECT_TRUE(runOn(t.console.sound.player, 1000).empty());
}

TEST(Tones, PlayerStoppedWithAFullQueueStartsAgainForTheNextTone) {
  TestConsole t;
  for (int i = 0; i < kToneQueueCapacity; ++i) playTone(t.console, 500, 1);
  playTone(t.console, 500, 0);  // before the first beat: nothing sounded, all 32 stay
  // The stopped player has to run again before the wait for room, or no place would ever come
  // free. The first tone then leaves at unit 33.
  playTone(t.console, 600, 1);  // waits for room instead of hanging
  EXPECT_EQ(t.platform.now(), nanosAtUnit(33));
}

}  // namespace
}  // namespace racetime
