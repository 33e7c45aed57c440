/*
 * Runs the tones on two threads. The tone device calls startDevice when it wants sound, which
 * starts SDL's audio once and opens a device; from then on SDL's audio thread calls fill, which
 * renders samples. When there is nothing to render, fill pushes an event, and closeIfQuiet answers
 * it by closing the device on a background thread. That thread is joined before a device is opened
 * or another is closed.
 */
#include "platform/sdl/sdl_audio.h"

#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "system/process/quiet_standard_error.h"

namespace racetime {

namespace {

constexpr int kBufferFrames = 1024;

}  // namespace

void SdlAudio::sayNoDevice(const std::string& why) const {
  // Muted, the tones are not to be heard anyway.
  if (mute_) return;
  std::cerr << "racetime: " << why << "; the tones keep their timing but are not heard\n";
}

SdlAudio::SdlAudio(TonePlayer& player, bool mute, std::function<Nanos()> clock)
    : player_(player),
      clock_(std::move(clock)),
      mute_(mute),
      tones_(
          player, [this] { return startDevice(); }, mute) {}

// SDL's audio is started at most once. After a failed start, a failed open or a removed device,
// `available_` stays false and no further try is made.
bool SdlAudio::startDevice() {
  if (!audioTried_) {
    audioTried_ = true;
    available_ = startAudio();
  }
  if (!available_) return false;
  return device_ != 0 || openDevice();
}

bool SdlAudio::startAudio() {
  int started;
  {
    QuietStandardError quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (started != 0) {
    sayNoDevice(std::string("no audio (") + SDL_GetError() + ")");
    return false;
  }
  // The dummy driver plays nothing and its callbacks run about 5% fast: the
  // program's clock keeps the tones' time better.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) {
    sayNoDevice("SDL's dummy audio driver");
    return false;
  }
  quietEvent_ = SDL_RegisterEvents(1);
  // Zero stands for no event: fill then sends none.
  if (quietEvent_ == static_cast<Uint32>(-1)) quietEvent_ = 0;
  return true;
}

bool SdlAudio::openDevice() {
  if (closing_.joinable()) closing_.join();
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
    // Allowing no changes makes SDL convert where the hardware differs, so fill can count on mono
    // floats at the rate asked for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ == 0) {
    available_ = false;
    sayNoDevice(std::string("no audio device (") + SDL_GetError() + ")");
    return false;
  }
  // Rounded up: 1024 frames at 48000 Hz give 21 + 1 = 22 ms, so close waits 44 ms.
  bufferMillis_ = have.samples * 1000 / have.freq + 1;
  // A device opens paused, so this reset comes before the first callback can read the flag.
  quietSent_ = false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::closeIfQuiet() {
  // A tone queued since the device fell quiet would open it again at once.
  if (device_ == 0 || !tones_.quiet() || !player_.idle()) return;
  if (closing_.joinable()) closing_.join();
  // The thread takes its own copy of the id, since `device_` is zeroed at once to let a new tone
  // open another.
  closing_ = std::thread([device = device_] { SDL_CloseAudioDevice(device); });
  device_ = 0;
}

void SdlAudio::close(bool letSoundEnd) {
  if (closing_.joinable()) closing_.join();
  if (device_ == 0) return;
  // The device still holds about two buffers: this one and the one playing.
  if (letSoundEnd && tones_.audible()) SDL_Delay(2 * bufferMillis_);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::deviceRemoved(SDL_AudioDeviceID which, Nanos now) {
  if (device_ == 0 || which != device_) return;
  // Closing comes first: once it returns no callback is running, and the tones can move to the
  // program's clock.
  close(false);
  available_ = false;
  tones_.stopped(now);
  sayNoDevice("the audio device went away");
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) {
  auto& audio = *static_cast<SdlAudio*>(self);
  const int frames = length / static_cast<int>(sizeof(float));
  if (const float* samples = audio.tones_.render(frames, kAudioSampleRate, audio.clock_())) {
    std::memcpy(stream, samples, static_cast<std::size_t>(frames) * sizeof(float));
    audio.quietSent_ = false;
    return;
  }
  std::memset(stream, 0, static_cast<std::size_t>(length));
  if (audio.quietSent_ || audio.quietEvent_ == 0) return;
  SDL_Event event{};
  event.type = audio.quietEvent_;
  SDL_PushEvent(&event);
  audio.quietSent_ = true;
}

}  // namespace racetime
