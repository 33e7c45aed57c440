#pragma once
// The tone player in Web Audio. Once the page has had a key press, a click or
// a touch (browsers start no sound before), a script processor on the page
// calls render() for each block of samples, and the band-limited tone
// renderer runs the player, counting samples. While the player has nothing to
// play the page's audio is suspended, so a waiting program costs nothing,
// and the player runs on the program's clock instead (also before the first
// key press, or when the browser takes the audio away): the same timing,
// silent.

#include <memory>
#include <vector>

#include "console/platform.h"
#include "console/sound.h"
#include "console/tone_synth.h"

namespace racetime {

class WebAudio {
 public:
  // `startMillis`: the program's start on the page's clock (milliseconds of
  // emscripten_get_now).
  WebAudio(TonePlayer& player, double startMillis);
  ~WebAudio();
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Called with the program's clock: runs the player on when the audio does
  // not, and asks the page for its audio when the player has tones.
  void follow(Nanos now);

  // Called by the page for a block of `frames` samples at `sampleRate`: the
  // samples, or null once the player has been idle and silent for half a
  // second (the page then suspends its audio, and the player follows the
  // clock).
  const float* render(int frames, int sampleRate, Nanos now);

  // Called by the page when the browser stopped its audio.
  void stopped(Nanos now);

  // The program's clock.
  Nanos now() const;

 private:
  enum class Driver { clock, resuming, device };

  void followClock(Nanos now);

  TonePlayer& player_;
  double startMillis_;
  std::unique_ptr<ToneRenderer> renderer_;
  std::vector<float> block_;
  Driver driver_ = Driver::clock;
  Nanos resumeAskedAt_ = 0;
  // Units of the program's clock the player lags behind when it follows it.
  std::int64_t lagUnits_ = 0;
  int quietFrames_ = 0;  // silent samples made in a row with the player idle
  // The page had no audio to give for the tones queued now; asked again once
  // the player has been idle.
  bool resumeRefused_ = false;
};

}  // namespace racetime
