/*
 * Converts between nanoseconds and tone units, and plays a ring of queued tones against a unit
 * clock that advance moves on. The sounding tone stays at the head, taking up a slot, until it is
 * played out. While playing_ is set, a remaining_ of 0 means the head still waits for the next
 * beat. dropHead and soundHead take no lock and rely on their caller's.
 */
#include "console/sound/sound.h"

#include <algorithm>

#include "system/numbers.h"

namespace racetime {

namespace {

constexpr std::int64_t kNanosPerUnitNumerator = kTimerPeriodsPerUnit * kNanosPerSecond;  // over kTickTimerHz

}  // namespace

std::int64_t unitAtNanos(Nanos nanos) { return mulDivFloor(nanos, kTickTimerHz, kNanosPerUnitNumerator); }

// Rounds up where unitAtNanos rounds down, so a wait until this time finds the unit reached.
Nanos nanosAtUnit(std::int64_t unit) { return mulDivCeil(unit, kNanosPerUnitNumerator, kTickTimerHz); }

bool TonePlayer::tryQueue(const Tone& tone) {
  std::lock_guard lock(mutex_);
  // Done even when the queue is full, so a stopped player starts again and frees a slot.
  if (!playing_) {
    playing_ = true;
    remaining_ = 0;
  }
  if (count_ == kToneQueueCapacity) return false;
  Tone& slot = queue_[(head_ + count_) % kToneQueueCapacity];
  slot = tone;
  // A length of 0 would look like a tone not yet started, and advance would sound it again at
  // every beat.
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
  // A head that has not begun to sound is kept for resume.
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

// With two tones of 5 units waiting at unit 100, advance(10) starts them at 101 and 106 and leaves
// 1 unit of the second.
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
  // A waiting head first needs its beat: at unit 100 a 5-unit tone frees its slot at 106.
  return remaining_ > 0 ? elapsed_ + remaining_ : elapsed_ + 1 + queue_[head_].durationUnits;
}

std::int64_t TonePlayer::silenceUnit() const {
  std::lock_guard lock(mutex_);
  if (!playing_ || count_ == 0) return elapsed_;
  std::int64_t unit = remaining_ > 0 ? elapsed_ + remaining_ : elapsed_ + 1 + queue_[head_].durationUnits;
  for (int i = 1; i < count_; ++i) unit += queue_[(head_ + i) % kToneQueueCapacity].durationUnits;
  return unit;
}

}  // namespace racetime
