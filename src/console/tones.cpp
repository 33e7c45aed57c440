#include "console/tones.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/platform.h"
#include "console/sound/sound.h"
#include "system/numbers.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

// Sleeps until the player reaches `unit`. The deadline is the unit's moment on
// the program's clock, or as far ahead of now as the unit is ahead of the
// player, whichever comes first: a driver whose unit count lags the clock
// (an audio device that opened late) is not overslept. A deadline already
// passed still waits one unit, so the caller never spins.
void waitForUnit(Console& console, std::int64_t unit) {
  const Nanos now = console.platform.now();
  const std::int64_t elapsed = console.sound.player.unitsElapsed();
  unit = std::max(unit, elapsed + 1);
  const Nanos absolute = nanosAtUnit(unit);
  const Nanos relative = now + (absolute - nanosAtUnit(elapsed));
  Nanos deadline = std::min(absolute, relative);
  if (deadline <= now) deadline = now + nanosAtUnit(1);
  console.platform.sleepUntil(console.screen, deadline);
}

[[noreturn]] void outOfRange() { throw RuntimeError{error::illegalFunctionCall, place::sound}; }

}  // namespace

void playTone(Console& console, double frequencyHz, double durationTicks) {
  if (!std::isfinite(frequencyHz) || !std::isfinite(durationTicks)) outOfRange();
  const double frequency = roundHalfEven(frequencyHz);
  if (frequency < kLowestToneHz || frequency > kHighestToneHz) outOfRange();
  if (durationTicks < 0 || durationTicks > kLongestToneTicks) outOfRange();
  TonePlayer& player = console.sound.player;
  if (durationTicks == 0) {
    player.stopSounding();
    return;
  }
  const int frequencyWhole = static_cast<int>(frequency);
  const Tone tone{frequencyWhole, kSpeakerClock / frequencyWhole,
                  std::max(static_cast<int>(roundHalfEven(kUnitsPerTick * durationTicks)), 1)};
  while (!player.tryQueue(tone)) waitForUnit(console, player.nextFreeUnit());
}

void drainTones(Console& console) {
  TonePlayer& player = console.sound.player;
  player.resume();
  while (!player.idle()) waitForUnit(console, player.silenceUnit());
}

void stopTones(Console& console) { console.sound.player.clear(); }

}  // namespace racetime
