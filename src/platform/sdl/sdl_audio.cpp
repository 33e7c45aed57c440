#include "platform/sdl/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

namespace racetime {

namespace {

constexpr int kBufferFrames = 1024;
// The square wave's level: well below full scale, and the band-limited
// edges overshoot a little.
constexpr float kVolume = 0.3f;

// Sound libraries under SDL (ALSA) write their own complaints to standard
// error when there is no sound card; the program says it in one line instead.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

void sayNoDevice(const std::string& why) {
  std::cerr << "racetime: " << why << "; the tones keep their timing but are not heard\n";
}

}  // namespace

SdlAudio::SdlAudio(TonePlayer& player, bool mute) : player_(player), volume_(mute ? 0.0f : kVolume) {
  int started;
  {
    QuietStandardError quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (started != 0) {
    sayNoDevice(std::string("no audio (") + SDL_GetError() + ")");
    return;
  }
  // The dummy driver plays nothing and its callbacks run about 5% fast: the
  // program's clock keeps the tones' time better.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) {
    sayNoDevice("SDL's dummy audio driver");
    return;
  }
  renderer_ = std::make_unique<ToneRenderer>(player_, kAudioSampleRate);
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  {
    QuietStandardError quiet;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ == 0) {
    renderer_.reset();
    sayNoDevice(std::string("no audio device (") + SDL_GetError() + ")");
    return;
  }
  bufferMillis_ = have.samples * 1000 / have.freq + 1;
  SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::follow(Nanos now) {
  if (device_ != 0) return;
  const std::int64_t units = unitAtNanos(now) - lagUnits_ - player_.unitsElapsed();
  if (units > 0) player_.advance(units);
}

void SdlAudio::close(bool letSoundEnd) {
  if (device_ == 0) return;
  // The device still holds about two buffers: this one and the one playing.
  if (letSoundEnd && audible_.load()) SDL_Delay(2 * bufferMillis_);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  renderer_.reset();
}

void SdlAudio::deviceRemoved(SDL_AudioDeviceID which, Nanos now) {
  if (device_ == 0 || which != device_) return;
  close(false);
  lagUnits_ = unitAtNanos(now) - player_.unitsElapsed();
  sayNoDevice("the audio device went away");
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) {
  auto& audio = *static_cast<SdlAudio*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = length / static_cast<int>(sizeof(float));
  audio.renderer_->render(out, frames, audio.volume_);
  bool audible = false;
  for (int i = 0; i < frames && !audible; ++i) audible = out[i] != 0.0f;
  audio.audible_.store(audible);
}

}  // namespace racetime
