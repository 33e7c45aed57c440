/*
 * Plays tones from a fixed ring buffer while the program goes on. playTone checks and converts its
 * arguments, then queues the tone, sleeping while the ring is full; advance moves the unit count
 * on and takes finished tones off the head. The public methods of TonePlayer lock the mutex
 * themselves, while dropHead and soundHead rely on the caller holding it.
 */
#include "console/sound.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/numbers.h"
#include "console/runtime_error.h"

namespace racetime {

namespace {

constexpr std::int64_t kNanosPerUnitNumerator = kTimerPeriodsPerUnit * kNanosPerSecond;  // over kTickTimerHz

// Sleeps until the player reaches `unit`. The deadline is the unit's moment on
// the program's clock, or as far ahead of now as the unit is ahead of the
// player, whichever comes first: a driver whose unit count lags the clock
// (an audio device that opened late) is not overslept. A deadline already
// passed still waits one unit, so the caller never spins.
void waitForUnit(Console& console, std::int64_t unit) {
  const Nanos now = console.platform.now();
  const std::int64_t elapsed = console.sound.player.unitsElapsed();
  // Turns the -1 of nextFreeUnit, or a unit the player has meanwhile passed, into the next unit.
  unit = std::max(unit, elapsed + 1);
  const Nanos absolute = nanosAtUnit(unit);
  const Nanos relative = now + (absolute - nanosAtUnit(elapsed));
  // With the clock at unit 90 and the player at 100, unit 105 is 15 units off by the clock but 5
  // by the player, so the wait is 5.
  Nanos deadline = std::min(absolute, relative);
  if (deadline <= now) deadline = now + nanosAtUnit(1);
  // No player lock is held during the sleep, so the driver can go on calling advance.
  console.platform.sleepUntil(console.screen, deadline);
}

[[noreturn]] void outOfRange() { throw RuntimeError{error::illegalFunctionCall, place::sound}; }

}  // namespace

std::int64_t unitAtNanos(Nanos nanos) { return mulDivFloor(nanos, kTickTimerHz, kNanosPerUnitNumerator); }

// Rounds up where unitAtNanos rounds down, so that converting a unit to its moment and back gives
// the same unit. Unit 1 starts at 1716421.66 ns, hence at 1716422.
Nanos nanosAtUnit(std::int64_t unit) { return mulDivCeil(unit, kNanosPerUnitNumerator, kTickTimerHz); }

bool TonePlayer::tryQueue(const Tone& tone) {
  std::lock_guard lock(mutex_);
  // Comes before the capacity check, so even a refused tone starts a stopped player; otherwise
  // playTone could wait for room that never comes.
  if (!playing_) {
    playing_ = true;
    remaining_ = 0;
  }
  if (count_ == kToneQueueCapacity) return false;
  Tone& slot = queue_[(head_ + count_) % kToneQueueCapacity];
  slot = tone;
  // A length of 0 would look like a tone not yet begun, and advance would start it again on each
  // unit without ever dropping it.
  slot.durationUnits = std::max(tone.durationUnits, 1);
  ++count_;
  return true;
}

void TonePlayer::dropHead() {
  head_ = (head_ + 1) % kToneQueueCapacity;
  --count_;
}

void TonePlayer::stopSounding() {
  std::lock_guard lock(mutex_);
  // Only a head that has begun is dropped; one still waiting for its first unit stays queued.
  if (remaining_ > 0) dropHead();
  playing_ = false;
  remaining_ = 0;
}

void TonePlayer::resume() {
  std::lock_guard lock(mutex_);
  if (!playing_ && count_ > 0) {
    playing_ = true;
    remaining_ = 0;
  }
}

void TonePlayer::clear() {
  std::lock_guard lock(mutex_);
  playing_ = false;
  remaining_ = 0;
  head_ = 0;
  count_ = 0;
}

void TonePlayer::soundHead(std::int64_t unit, std::vector<ToneStart>* started) {
  if (count_ == 0) {
    playing_ = false;
    remaining_ = 0;
    return;
  }
  const Tone& tone = queue_[head_];
  remaining_ = tone.durationUnits;
  if (started) started->push_back({unit, tone.frequencyHz, tone.durationUnits});
}

// With tones of 3 and 2 units queued at unit 10, advance(6) starts the first at 11 and the second
// at 14, and goes idle at 16.
void TonePlayer::advance(std::int64_t units, std::vector<ToneStart>* started) {
  std::lock_guard lock(mutex_);
  const std::int64_t target = elapsed_ + std::max<std::int64_t>(units, 0);
  while (elapsed_ < target) {
    if (!playing_) {
      elapsed_ = target;
    } else if (remaining_ == 0) {  // started since the last beat
      ++elapsed_;
      soundHead(elapsed_, started);
    } else {
      const std::int64_t step = std::min(remaining_, target - elapsed_);
      elapsed_ += step;
      remaining_ -= step;
      if (remaining_ == 0) {  // played out: the next one follows without a gap
        dropHead();
        soundHead(elapsed_, started);
      }
    }
  }
}

int TonePlayer::soundingDivisor() const {
  std::lock_guard lock(mutex_);
  return remaining_ > 0 ? queue_[head_].divisor : 0;
}

bool TonePlayer::idle() const {
  std::lock_guard lock(mutex_);
  return !playing_ && count_ == 0;
}

std::int64_t TonePlayer::unitsElapsed() const {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

std::int64_t TonePlayer::nextFreeUnit() const {
  std::lock_guard lock(mutex_);
  if (!playing_ || count_ == 0) return -1;
  return remaining_ > 0 ? elapsed_ + remaining_ : elapsed_ + 1 + queue_[head_].durationUnits;
}

std::int64_t TonePlayer::silenceUnit() const {
  std::lock_guard lock(mutex_);
  if (!playing_ || count_ == 0) return elapsed_;
  std::int64_t unit = remaining_ > 0 ? elapsed_ + remaining_ : elapsed_ + 1 + queue_[head_].durationUnits;
  for (int i = 1; i < count_; ++i) unit += queue_[(head_ + i) % kToneQueueCapacity].durationUnits;
  return unit;
}

void playTone(Console& console, double frequencyHz, double durationTicks) {
  // Must come first: comparisons with NaN are false, so NaN would pass the range checks below.
  if (!std::isfinite(frequencyHz) || !std::isfinite(durationTicks)) outOfRange();
  // Rounded before the range check, so 36.6 is accepted as 37 while 36.5 goes to the even 36 and
  // is refused.
  const double frequency = roundHalfEven(frequencyHz);
  if (frequency < kLowestToneHz || frequency > kHighestToneHz) outOfRange();
  if (durationTicks < 0 || durationTicks > kLongestToneTicks) outOfRange();
  TonePlayer& player = console.sound.player;
  // A zero length cuts off the sounding tone and queues nothing, though the frequency must still
  // be in range.
  if (durationTicks == 0) {
    player.stopSounding();
    return;
  }
  const int frequencyWhole = static_cast<int>(frequency);
  // 440 Hz gives divisor 2711, and 18.2 ticks give 582 units. The frequency check above rules out
  // division by zero.
  const Tone tone{frequencyWhole, kSpeakerClock / frequencyWhole,
                  std::max(static_cast<int>(roundHalfEven(kUnitsPerTick * durationTicks)), 1)};
  while (!player.tryQueue(tone)) waitForUnit(console, player.nextFreeUnit());
}

void drainTones(Console& console) {
  TonePlayer& player = console.sound.player;
  // Without this, a stopped player with tones left would never become idle and the loop would not
  // end.
  player.resume();
  while (!player.idle()) waitForUnit(console, player.silenceUnit());
}

void stopTones(Console& console) { console.sound.player.clear(); }

}  // namespace racetime
