#pragma once
// The headless platform: no window and no audio device. A virtual clock starts
// at a given time of day and moves only when the program waits, so a run takes
// milliseconds and gives the same result every time.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_queue.h"
#include "console/platform.h"
#include "console/sound/sound.h"
#include "platform/gif_recording.h"
#include "platform/headless/key_script.h"
#include "platform/presenter.h"
#include "system/files/output_file.h"

namespace racetime {

struct HeadlessOptions {
  KeyScript keys;
  std::optional<std::filesystem::path> shotsDirectory;
  // The car file, which no shot may write over (a link in the shots folder
  // could lead to it).
  std::optional<std::filesystem::path> carFile;
  // One line per tone as it begins: "startUnit frequencyHz durationUnits".
  std::optional<std::filesystem::path> toneLog;
  Nanos startTimeOfDay = 12LL * 3600 * kNanosPerSecond;
  // Virtual time after which the run ends with exit status 3.
  Nanos timeLimit = 3600 * kNanosPerSecond;
  GifRecordingOptions recording;
};

// A scripted key arrives this long after the idle point that presses it.
constexpr Nanos kScriptKeyDelay = 100 * kNanosPerMilli;
// Exit status of a run that passed its time limit.
constexpr int kExitTimeLimit = 3;

// Whether a shot may have this file name: NNN.png and NNN.txt (three digits
// or more), final.png and final.txt.
bool isShotFileName(std::string_view name);

// The name of the shot of idle point `idlePoint` without its extension, in
// `digits` digits: "007" in three.
std::string shotName(int idlePoint, int digits);

// A shot, the tone log or the recording that cannot be written is said once
// on standard error and the run goes on; outputLost() tells the shell
// afterwards. A signal to end (system/process/end_signals.h) ends the run at
// the next wait, as the exit key would, but at once: the outputs are then
// finished by finish().
class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options);

  Nanos now() override { return now_; }
  Nanos timeOfDay() override;
  KeyQueue& typeAhead() override { return typeAhead_; }
  void pumpInput() override;
  void waitForInput(const Screen& screen) override;
  void sleepUntil(const Screen& screen, Nanos deadline) override;
  void attachSound(Sound& sound) override;
  void filesChanged() override {}
  // The report is presented as the window would show it; no time passes.
  void holdErrorReport(const Screen& screen) override { presenter_.presentWithin(screen, now_, now_); }
  void finish(const Screen& screen) override;
  bool outputLost() const override { return outputLost_ || presenter_.recordingFailed(); }

  // Idle points met so far.
  int idlePoints() const { return idlePoints_; }

 protected:
  // A stop of the key script has come: stops the process (SIGSTOP) until it
  // is continued. Tests see the moment instead.
  virtual void stopHere();

 private:
  struct PendingKey {
    Nanos arrival;
    Key key;
  };

  // Moves the virtual clock forward to `time`, stopping the run on the way
  // at each timed stop of the script that comes due; ends the run past its
  // limit.
  void advanceTo(Nanos time);
  void moveClockTo(Nanos time);
  // The moment the script's next stop comes due, when every item before it
  // is timed too (the latest of their times, now at the earliest).
  std::optional<Nanos> nextTimedStop();
  void schedule(PendingKey key);
  // Ends the run (QuitRequest) when a signal asked the program to end.
  void endIfSignalled() const;
  // Runs the tone player on to the virtual clock, logging the tones it starts.
  void runTones();
  // Schedules the timed script keys whose moment has come; a stop whose
  // moment has come stops the run.
  void scheduleTimedKeys();
  void writeShot(const Screen& screen, const std::string& name);
  // At the idle point whose number needs a digit more: the shots taken so far
  // are renamed to that many digits (999.png to 0999.png at the 1000th).
  void widenShotNames();
  void toneLogLost(const std::string& error);

  HeadlessOptions options_;
  Nanos now_ = 0;
  std::size_t nextScriptKey_ = 0;  // a position in options_.keys
  // What nextTimedStop found: the stop's moment, and the position where it ended.
  bool stopLookedFor_ = false;
  std::size_t stopLookEnd_ = 0;
  std::optional<Nanos> stopDue_;
  Nanos latestArrival_ = 0;         // of the keys scheduled so far
  std::deque<PendingKey> pending_;  // the script's keys on their way, in order
  KeyQueue typeAhead_;
  int idlePoints_ = 0;
  Sound* sound_ = nullptr;
  OutputFile toneLog_;
  bool shotLost_ = false;
  bool shotsSwept_ = false;  // the shots folder's leftovers removed
  // Shots are named in three digits (001.png) until idle point 1000, then in
  // four, and so on.
  int shotDigits_ = 3;
  int shotNumberLimit_ = 1000;
  bool outputLost_ = false;
  std::vector<ToneStart> started_;
  // Presents to the recording where a window would present, on the virtual
  // clock: in a wait, when the screen has changed, at most once per display
  // frame (a present that a frame's wait holds back comes later in the wait).
  Presenter presenter_;
};

}  // namespace racetime
