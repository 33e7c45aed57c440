#pragma once
// The tone player on the audio device: SDL's audio callback renders the
// speaker and so runs the player, counting samples (see platform/tone_device).
// The device is open only while there is sound to make: the first tone opens
// it (and starts SDL's audio, after the window's first picture), half a
// second of silence closes it, and the next tone opens it again. Without a device (or
// with SDL's dummy driver, whose callbacks run fast) the player runs on the
// program's clock instead: the same timing, silent.

#include <SDL.h>

#include <functional>
#include <string>
#include <thread>

#include "console/sound/sound.h"
#include "platform/tone_device.h"
#include "system/time/nanos.h"

namespace racetime {

constexpr int kAudioSampleRate = 48000;

class SdlAudio {
 public:
  // Needs SDL to be started. `clock` is the program's clock (called from the
  // audio thread too). `mute` silences the device; timing stays.
  SdlAudio(TonePlayer& player, bool mute, std::function<Nanos()> clock);
  ~SdlAudio() { close(false); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Called with the program's clock at every wait and look at the keys: runs
  // the player on the clock while no device does, and opens the device for
  // the tones queued. May block while a device opens (a few milliseconds; the
  // first time, while SDL's audio starts).
  void follow(Nanos now) { tones_.follow(now); }

  // The SDL event the audio thread sends when the device has fallen quiet.
  Uint32 quietEvent() const { return quietEvent_; }
  // Called for that event: closes the device unless tones came meanwhile.
  // Never blocks: the device closes in the background (SDL lets its last
  // buffers drain first).
  void closeIfQuiet();

  // Stops the callback. With `letSoundEnd`, the samples already made still
  // reach the speaker first.
  void close(bool letSoundEnd);

  // An audio device went away at `now`: if it was this one, the player goes
  // on from where it stood on the program's clock (its callback would never
  // come again, and a wait for a tone would last for ever).
  void deviceRemoved(SDL_AudioDeviceID which, Nanos now);

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int length);
  // For the tone device: opens the device unless it is open.
  bool startDevice();
  // Starts SDL's audio; false (said on standard error) without a device to
  // have.
  bool startAudio();
  bool openDevice();
  // Says on standard error that the tones are not heard, and `why`, unless
  // they are muted.
  void sayNoDevice(const std::string& why) const;

  TonePlayer& player_;
  std::function<Nanos()> clock_;
  bool mute_;
  ToneDevice tones_;
  SDL_AudioDeviceID device_ = 0;
  bool audioTried_ = false;
  // A device can be opened: SDL has audio, and the last try found one.
  bool available_ = false;
  int bufferMillis_ = 0;
  Uint32 quietEvent_ = 0;
  // The audio thread has sent the quiet event for this silence.
  bool quietSent_ = false;
  // The device being closed.
  std::thread closing_;
};

}  // namespace racetime
