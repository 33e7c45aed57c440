#pragma once
// The tone player on the audio device: SDL's audio callback renders the
// speaker and so runs the player, counting samples. Without a device (or with
// SDL's dummy driver, whose callbacks run fast) the player runs on the
// program's clock instead: the same timing, silent.

#include <SDL.h>

#include <atomic>
#include <memory>

#include "console/time/nanos.h"
#include "console/sound/sound.h"
#include "console/sound/tone_synth.h"

namespace racetime {

constexpr int kAudioSampleRate = 48000;

class SdlAudio {
 public:
  // Needs SDL to be started. `mute` silences the device; timing stays.
  SdlAudio(TonePlayer& player, bool mute);
  ~SdlAudio() { close(false); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Called with the program's clock: without a device, runs the player on to
  // `now` (nanoseconds since the program started).
  void follow(Nanos now);

  // Stops the callback. With `letSoundEnd`, the samples already made still
  // reach the speaker first.
  void close(bool letSoundEnd);

  // An audio device went away at `now`: if it was this one, the player goes
  // on from where it stood on the program's clock (its callback would never
  // come again, and a wait for a tone would last for ever).
  void deviceRemoved(SDL_AudioDeviceID which, Nanos now);

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int length);

  TonePlayer& player_;
  std::unique_ptr<ToneRenderer> renderer_;
  SDL_AudioDeviceID device_ = 0;
  int bufferMillis_ = 0;
  // Units of the program's clock the player lags behind when it follows it.
  std::int64_t lagUnits_ = 0;
  float volume_;
  // The last buffer held sound (set by the callback).
  std::atomic<bool> audible_{false};
};

}  // namespace racetime
