#pragma once
// Who runs the tone player on: an audio device, counting samples, or the
// program's clock. The window's SDL audio device and the page's Web Audio
// share this. An audio device runs only while there are tones: the first tone
// after a silence starts it (the window opens its device, the page resumes its
// audio) and waits for its first block of samples, so that the tone is heard
// from its start; after half a second of silence made with nothing queued the
// device may stop (the window closes its device, the page suspends its audio),
// and the clock runs the player on from where it stood, without a jump. So a
// program that makes no sound costs the device and the sound server nothing,
// and the tones keep their units of 1/32 clock tick whichever drives them.
// Where no device can be had (none, before the page's first key press, SDL's
// dummy driver) the tones keep their timing silently, on the clock.
//
// Plain C++: the device's side is the `startDevice` call and the calls of
// render() and stopped(). follow() is called on the program's thread,
// render() on the device's (the window's audio thread); a lock keeps them
// apart.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "console/platform.h"
#include "console/sound/sound.h"
#include "console/sound/tone_synth.h"

namespace racetime {

// Runs `player` on to the unit of `now` less `lagUnits` (units of the
// program's clock that the player lags behind: the time it waited for a
// device); tones that begin meanwhile go to `started`. The tone player
// following the program's clock, for every platform.
void followClock(TonePlayer& player, Nanos now, std::int64_t lagUnits = 0, std::vector<ToneStart>* started = nullptr);

class ToneDevice {
 public:
  // A start held back this long without a first block is given up, and the
  // player goes on on the clock.
  static constexpr Nanos kResumeLimit = 250 * kNanosPerMilli;

  // `startDevice` starts the device (or asks for it) and says whether it will
  // play: false when there is none to have. Called on the program's thread,
  // never under the lock: it may start the device's callbacks. `mute` makes
  // the samples silent; the timing stays.
  ToneDevice(TonePlayer& player, std::function<bool()> startDevice, bool mute = false);
  ToneDevice(const ToneDevice&) = delete;
  ToneDevice& operator=(const ToneDevice&) = delete;

  // Called on the program's thread with the program's clock, at every wait
  // and look at the keys: runs the player on when no device does, and starts
  // the device when tones are queued. Never blocks beyond startDevice.
  void follow(Nanos now);

  // Called by the device for a block of `frames` samples at `sampleRate`:
  // the samples, or null once the player has been idle and silent for half a
  // second (the device may stop then; until the next tones start it again,
  // every block is null and the clock drives the player).
  const float* render(int frames, int sampleRate, Nanos now);

  // Called when the device stopped (the browser took the audio away, the
  // window's device went, a start was given up): the tones queued go on on
  // the clock.
  void stopped(Nanos now);

  // Whether the device has fallen quiet (render gives null): it may stop.
  bool quiet() const;
  // Whether the last block held sound.
  bool audible() const;

 private:
  enum class Driver { clock, starting, device };

  // With the lock held.
  void followClockLocked(Nanos now);
  // The clock drives the player from `now` on, from where it stands.
  void toClockLocked(Nanos now);

  TonePlayer& player_;
  std::function<bool()> startDevice_;
  float volume_;
  mutable std::mutex mutex_;
  std::unique_ptr<ToneRenderer> renderer_;
  std::vector<float> block_;
  Driver driver_ = Driver::clock;
  Nanos startAskedAt_ = 0;
  std::int64_t lagUnits_ = 0;
  int quietFrames_ = 0;  // silent samples made in a row with the player idle
  bool quiet_ = false;
  bool audible_ = false;
  // The device could not be had for the tones queued now; asked again for
  // the tones queued once the player has been idle.
  bool startRefused_ = false;
};

}  // namespace racetime
