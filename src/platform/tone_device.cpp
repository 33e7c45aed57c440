#include "platform/tone_device.h"

#include <algorithm>
#include <utility>

namespace racetime {

namespace {

// The square wave's level: well below full scale, and the band-limited
// edges overshoot a little.
constexpr float kVolume = 0.3f;
// A device renders its blocks ahead of what is heard (a few blocks at most,
// more when it has just started): after half a second of silence made, the
// sound made before it has been heard, and stopping cuts none.
constexpr int kQuietSecondsDivisor = 2;

}  // namespace

void followClock(TonePlayer& player, Nanos now, std::int64_t lagUnits, std::vector<ToneStart>* started) {
  const std::int64_t units = unitAtNanos(now) - lagUnits - player.unitsElapsed();
  if (units > 0) player.advance(units, started);
}

ToneDevice::ToneDevice(TonePlayer& player, std::function<bool()> startDevice, bool mute)
    : player_(player), startDevice_(std::move(startDevice)), volume_(mute ? 0.0f : kVolume) {}

void ToneDevice::followClockLocked(Nanos now) { followClock(player_, now, lagUnits_); }

void ToneDevice::follow(Nanos now) {
  {
    std::lock_guard lock(mutex_);
    if (driver_ == Driver::device) return;
    if (driver_ == Driver::starting) {
      // The tones wait for the device rather than start unheard.
      if (now - startAskedAt_ < kResumeLimit) return;
      toClockLocked(now);
      startRefused_ = true;
    }
    if (player_.idle() || startRefused_) {
      followClockLocked(now);
      // Tones queued from here on ask for the device again.
      if (player_.idle()) startRefused_ = false;
      return;
    }
    // Held from here until the device's first block.
    driver_ = Driver::starting;
    startAskedAt_ = now;
    quiet_ = false;
  }
  const bool starting = startDevice_();
  std::lock_guard lock(mutex_);
  if (starting || driver_ != Driver::starting) return;
  // No device to be had: these tones play on the clock.
  driver_ = Driver::clock;
  startRefused_ = true;
  followClockLocked(now);
  if (player_.idle()) startRefused_ = false;
}

const float* ToneDevice::render(int frames, int sampleRate, Nanos now) {
  std::lock_guard lock(mutex_);
  audible_ = false;
  if (quiet_) return nullptr;
  if (!renderer_ || renderer_->sampleRate() != sampleRate)
    renderer_ = std::make_unique<ToneRenderer>(player_, sampleRate);
  // From the clock the player is brought up to now; a start held it where it
  // was, to sound its tones in full.
  if (driver_ == Driver::clock) followClockLocked(now);
  if (driver_ != Driver::device) quietFrames_ = 0;
  driver_ = Driver::device;
  block_.resize(static_cast<std::size_t>(frames));
  renderer_->render(block_.data(), frames, volume_);
  const bool silent = std::all_of(block_.begin(), block_.end(), [](float sample) { return sample == 0.0f; });
  audible_ = !silent;
  quietFrames_ = silent && player_.idle() ? quietFrames_ + frames : 0;
  if (quietFrames_ < sampleRate / kQuietSecondsDivisor) return block_.data();
  toClockLocked(now);
  quiet_ = true;
  // The player is idle: the next tones ask for the device again, even where
  // this device came after its start had been given up.
  startRefused_ = false;
  return nullptr;
}

void ToneDevice::stopped(Nanos now) {
  std::lock_guard lock(mutex_);
  toClockLocked(now);
  // The device went away: the tones it held go on on the clock.
  startRefused_ = true;
}

bool ToneDevice::quiet() const {
  std::lock_guard lock(mutex_);
  return quiet_;
}

bool ToneDevice::audible() const {
  std::lock_guard lock(mutex_);
  return audible_;
}

void ToneDevice::toClockLocked(Nanos now) {
  if (driver_ == Driver::clock) return;
  driver_ = Driver::clock;
  lagUnits_ = unitAtNanos(now) - player_.unitsElapsed();
}

}  // namespace racetime
