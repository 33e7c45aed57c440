#include "platform/web/web_audio.h"

#include <algorithm>
#include <utility>

namespace racetime {

namespace {

// As the window's: the square wave well below full scale.
constexpr float kVolume = 0.3f;
// The page renders its blocks ahead of what is heard (a few blocks at most,
// more when its audio has just started): after half a second of silence
// made, the sound made before it has been heard, and suspending cuts none.
constexpr int kQuietSecondsDivisor = 2;

}  // namespace

WebAudio::WebAudio(TonePlayer& player, std::function<bool()> askForAudio)
    : player_(player), askForAudio_(std::move(askForAudio)) {}

void WebAudio::followClock(Nanos now) {
  const std::int64_t units = unitAtNanos(now) - lagUnits_ - player_.unitsElapsed();
  if (units > 0) player_.advance(units);
}

void WebAudio::follow(Nanos now) {
  if (driver_ == Driver::device) return;
  if (driver_ == Driver::resuming) {
    // The tones wait for the audio rather than start unheard.
    if (now - resumeAskedAt_ < kResumeLimit) return;
    stopped(now);
  }
  if (!player_.idle() && !resumeRefused_) {
    if (askForAudio_()) {
      driver_ = Driver::resuming;
      resumeAskedAt_ = now;
      return;
    }
    resumeRefused_ = true;  // no audio on the page (yet): these tones play on the clock
  }
  followClock(now);
  // Tones queued from here on ask for the audio again.
  if (player_.idle()) resumeRefused_ = false;
}

const float* WebAudio::render(int frames, int sampleRate, Nanos now) {
  if (!renderer_ || renderer_->sampleRate() != sampleRate) renderer_ = std::make_unique<ToneRenderer>(player_, sampleRate);
  // From the clock the player is brought up to now; a resume held it where it
  // was, to sound its tones in full.
  if (driver_ == Driver::clock) followClock(now);
  if (driver_ != Driver::device) quietFrames_ = 0;
  driver_ = Driver::device;
  block_.resize(static_cast<std::size_t>(frames));
  renderer_->render(block_.data(), frames, kVolume);
  const bool silent = std::all_of(block_.begin(), block_.end(), [](float sample) { return sample == 0.0f; });
  quietFrames_ = silent && player_.idle() ? quietFrames_ + frames : 0;
  if (quietFrames_ < sampleRate / kQuietSecondsDivisor) return block_.data();
  toClock(now);
  return nullptr;
}

void WebAudio::stopped(Nanos now) {
  toClock(now);
  // The audio went away: the tones it held go on on the clock.
  resumeRefused_ = true;
}

void WebAudio::toClock(Nanos now) {
  if (driver_ == Driver::clock) return;
  driver_ = Driver::clock;
  lagUnits_ = unitAtNanos(now) - player_.unitsElapsed();
}

}  // namespace racetime
