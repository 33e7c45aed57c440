#pragma once
// Tones: playTone puts square-wave tones into a queue of 32, and the tone
// player sounds them one after the other in the background while the program
// goes on. The player counts time in units of 1/32 clock tick; whoever drives
// it (the audio device, or the headless platform's virtual clock) runs it on
// one unit at a time with advance().

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "system/time/clock_tick.h"
#include "system/time/nanos.h"

namespace racetime {

// The speaker's timer input: the frequency heard is this divided by the
// speaker setting.
constexpr int kSpeakerClock = 1193182;  // the PC timer's 1193181.67 Hz, as the PC speaker's divisor reckons it
// The tone player beats 32 times per clock tick, so one unit is 2048 / 1193180 s
// (about 1.716 ms).
constexpr int kUnitsPerTick = 32;
constexpr std::int64_t kTimerPeriodsPerUnit = kTimerPeriodsPerTick / kUnitsPerTick;
constexpr int kToneQueueCapacity = 32;

// Frequencies playTone accepts, and its longest duration in clock ticks.
constexpr int kLowestToneHz = 37;
constexpr int kHighestToneHz = 32767;
constexpr double kLongestToneTicks = 65536;

struct Tone {
  int frequencyHz;
  int divisor;  // speaker setting: 1193182 / frequency, the whole part
  int durationUnits;
};

// A tone as it began: `startUnit` counts units since the player's start.
struct ToneStart {
  std::int64_t startUnit;
  int frequencyHz;
  int durationUnits;
  friend bool operator==(const ToneStart&, const ToneStart&) = default;
};

// The unit running at `nanos` since the program started, and the moment a unit
// begins (the first nanosecond that lies in it).
std::int64_t unitAtNanos(Nanos nanos);
Nanos nanosAtUnit(std::int64_t unit);

// The queue and the sounding tone. The sounding tone keeps its place at the
// head of the queue until it has played, so 32 means the sounding one and 31
// waiting. Shared by the program's flow (tryQueue, stopSounding, the state
// queries) and the driver (advance); one lock guards it, held only to put a
// tone in, take one out or read the state.
class TonePlayer {
 public:
  // Appends the tone; false when 32 are queued. Starts a player that is idle:
  // the first queued tone begins at the next unit. A player stopped with a
  // full queue is started too, so that a caller waiting for room gets it.
  bool tryQueue(const Tone& tone);

  // Drops the sounding tone at once and makes the player idle; the tones
  // waiting stay and play when the next tryQueue starts the player again.
  void stopSounding();

  // Starts a player that was stopped with tones still queued.
  void resume();

  // Silences the sounding tone and empties the queue.
  void clear();

  // Called by the driver: runs the player on by `units` beats. Tones that begin
  // meanwhile are appended to `started` with their absolute start unit.
  void advance(std::int64_t units, std::vector<ToneStart>* started = nullptr);

  // The speaker setting of the tone sounding now; 0 when the speaker is off.
  int soundingDivisor() const;
  // Nothing sounding and nothing queued.
  bool idle() const;
  // Beats run so far: the absolute unit since the player's start.
  std::int64_t unitsElapsed() const;
  // The unit at which the player next frees a place in the queue (the end of
  // the tone sounding or about to sound); -1 when it will not (not playing).
  std::int64_t nextFreeUnit() const;
  // The unit at which the player falls silent with what it holds now (the
  // current unit when it is not playing).
  std::int64_t silenceUnit() const;

 private:
  // With the lock held, at unit `unit`: the head of the queue begins to sound,
  // or the speaker goes off and the player becomes idle.
  void soundHead(std::int64_t unit, std::vector<ToneStart>* started);
  void dropHead();

  mutable std::mutex mutex_;
  std::array<Tone, kToneQueueCapacity> queue_{};
  int head_ = 0;
  int count_ = 0;               // the sounding tone included
  bool playing_ = false;        // the fast timer runs
  std::int64_t remaining_ = 0;  // units left of the head tone; 0 = not sounding yet, or silent
  std::int64_t elapsed_ = 0;
};

struct Sound {
  TonePlayer player;
};

}  // namespace racetime
