#pragma once
// The page's recording of each race, for sharing: every picture the page
// presents from the key that starts the race (the set-up screen in view) to
// the continue prompt, written by the program's GIF writer as --record
// writes them, at the picture's 4:3 shape, into memory. The finish stands
// for a while at the end. Plain C++.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "platform/presenter.h"
#include "system/time/nanos.h"

namespace racetime {

// Each screen pixel 2 x 5 GIF pixels: 1280 x 1000, close to the 4:3 picture
// (gifPixelSize).
constexpr int kRaceRecordingScale = 2;
// The most memory a race's GIF takes: the race of the first two sample cars
// (11 s) takes 0.8 MiB, and a race ends when a car's curve data runs out.
constexpr std::size_t kRaceRecordingLimit = std::size_t{32} << 20;
// How long the finish stands at the end of the GIF, before it plays again.
constexpr Nanos kFinishHeld = 4 * kNanosPerSecond;

// The prompt lines (web_text_mirror's promptLine) of the race's two waits.
constexpr std::string_view kStartRacePrompt = "PRESS ANY KEY TO START RACE";
constexpr std::string_view kContinuePrompt = "PRESS ANY KEY TO CONTINUE";

class RaceRecorder {
 public:
  explicit RaceRecorder(std::size_t limitBytes = kRaceRecordingLimit) : limitBytes_(limitBytes) {}

  // What a wait for a key did to the recording.
  enum class Outcome {
    none,
    started,   // a race's recording began (the last one's GIF is gone)
    recorded,  // a race's GIF is complete: gif()
    lost,      // a race's recording stopped: lostReason()
  };

  // Called at every wait for a key, before it, with the screen and its
  // prompt line: the continue prompt ends the race's recording with `screen`
  // as its last picture, standing from `now` for kFinishHeld. Never blocks.
  Outcome keyWaitStarts(std::string_view prompt, const Screen& screen, Nanos now, Presenter& presenter);
  // Called when a wait for a key has had its key, at `now`: the race's start
  // key begins a recording with `screen` in view; the presenter then records
  // every picture it presents. Never blocks.
  Outcome keyWaitEnded(std::string_view prompt, const Screen& screen, Nanos now, Presenter& presenter);

  // The GIF of the race recorded last, until the next one starts (or
  // drop()).
  const std::string& gif() const { return gif_; }
  void drop();
  // Why the last recording stopped (one line).
  const std::string& lostReason() const { return lostReason_; }

 private:
  class InMemory;
  // Whether the presenter still holds this recorder's recording (it lets go
  // of one whose writing failed).
  bool holds(const Presenter& presenter) const;

  std::size_t limitBytes_;
  InMemory* recording_ = nullptr;  // held by the presenter
  std::string gif_;
  std::string lostReason_;
};

}  // namespace racetime
