#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

namespace racetime {

namespace {

// As the window's: the square wave well below full scale.
constexpr float kVolume = 0.3f;
// A resumed page audio that has not delivered its first block by then is
// given up, and the player goes on on the clock.
constexpr Nanos kResumeLimit = 250 * kNanosPerMilli;
// The page renders its blocks ahead of what is heard (a few blocks at most,
// more when its audio has just started): after half a second of silence
// made, the sound made before it has been heard, and suspending cuts none.
constexpr int kQuietSecondsDivisor = 2;

}  // namespace

extern "C" {
void racetime_audio_open(WebAudio* audio);
int racetime_audio_resume();
void racetime_audio_close();
}

WebAudio::WebAudio(TonePlayer& player, double startMillis) : player_(player), startMillis_(startMillis) {
  racetime_audio_open(this);
}

WebAudio::~WebAudio() { racetime_audio_close(); }

Nanos WebAudio::now() const { return static_cast<Nanos>((emscripten_get_now() - startMillis_) * 1e6); }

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
    resumeRefused_ = true;
  }
  if (player_.idle()) {
    resumeRefused_ = false;
  } else if (!resumeRefused_) {
    if (racetime_audio_resume()) {
      driver_ = Driver::resuming;
      resumeAskedAt_ = now;
      return;
    }
    resumeRefused_ = true;  // no audio on the page (yet): these tones play on the clock
  }
  followClock(now);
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
  stopped(now);
  return nullptr;
}

void WebAudio::stopped(Nanos now) {
  if (driver_ == Driver::clock) return;
  driver_ = Driver::clock;
  lagUnits_ = unitAtNanos(now) - player_.unitsElapsed();
}

}  // namespace racetime

extern "C" {

EMSCRIPTEN_KEEPALIVE const float* racetime_audio_render(racetime::WebAudio* audio, int frames, int sampleRate) {
  return audio->render(frames, sampleRate, audio->now());
}

EMSCRIPTEN_KEEPALIVE void racetime_audio_stopped(racetime::WebAudio* audio) { audio->stopped(audio->now()); }

}
