#pragma once
// The tone player in Web Audio. Once the page has had a key press, a click or
// a touch (browsers start no sound before), a script processor on the page
// calls render() for each block of samples, and the band-limited tone
// renderer runs the player, counting samples. While the player has nothing to
// play the page's audio is suspended, so a waiting program costs nothing,
// and the player runs on the program's clock instead (also before the first
// key press, or when the browser takes the audio away): the same timing,
// silent. Plain C++: the page's side is the `askForAudio` call and the calls
// of render() and stopped().

#include <functional>
#include <memory>
#include <vector>

#include "console/time/nanos.h"
#include "console/sound/sound.h"
#include "console/sound/tone_synth.h"

namespace racetime {

class WebAudio {
 public:
  // A resume held back this long without a first block is given up, and the
  // player goes on on the clock.
  static constexpr Nanos kResumeLimit = 250 * kNanosPerMilli;

  // `askForAudio` resumes the page's audio and says whether it has any to
  // resume (none before the first key press).
  WebAudio(TonePlayer& player, std::function<bool()> askForAudio);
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

  // Called by the page when the browser stopped its audio (or a resume was
  // given up): the tones queued go on on the clock.
  void stopped(Nanos now);

 private:
  enum class Driver { clock, resuming, device };

  void followClock(Nanos now);
  // The clock drives the player from `now` on, from where it stands.
  void toClock(Nanos now);

  TonePlayer& player_;
  std::function<bool()> askForAudio_;
  std::unique_ptr<ToneRenderer> renderer_;
  std::vector<float> block_;
  Driver driver_ = Driver::clock;
  Nanos resumeAskedAt_ = 0;
  // Units of the program's clock the player lags behind when it follows it.
  std::int64_t lagUnits_ = 0;
  int quietFrames_ = 0;  // silent samples made in a row with the player idle
  // The page had no audio to give for the tones queued now; asked again for
  // the tones queued once the player has been idle.
  bool resumeRefused_ = false;
};

}  // namespace racetime
