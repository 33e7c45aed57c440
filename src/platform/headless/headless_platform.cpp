#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "console/keys/key_queue.h"
#include "console/time/waits.h"
#include "platform/screen_shot.h"
#include "platform/tone_device.h"
#include "system/files/file_paths.h"
#include "system/process/end_signals.h"
#include "system/process/process_signals.h"
#include "system/runtime_error.h"

namespace racetime {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), presenter_(nullptr, kNanosPerDisplayFrame) {
  std::string error;
  if (options_.toneLog && !toneLog_.open(*options_.toneLog, error)) toneLogLost(error);
  if (options_.recording.path) {
    auto recording = GifRecording::start(*options_.recording.path, options_.recording.scale, GifWriting::atOnce, error);
    if (!recording) {
      std::cerr << "racetime: " << error << "\n";
      outputLost_ = true;
    }
    presenter_.startRecording(std::move(recording), now_);
  }
}

namespace {

// "the first wait for a key", "the 12th wait for a key".
std::string waitForKeyText(int wait) {
  if (wait == 1) return "the first wait for a key";
  const int lastTwo = wait % 100;
  const char* ending = lastTwo >= 11 && lastTwo <= 13 ? "th"
                       : wait % 10 == 1               ? "st"
                       : wait % 10 == 2               ? "nd"
                       : wait % 10 == 3               ? "rd"
                                                      : "th";
  return "the " + std::to_string(wait) + ending + " wait for a key";
}

}  // namespace

bool isShotFileName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = name.substr(dot);
  if (extension != ".png" && extension != ".txt") return false;
  if (stem == "final") return true;
  return stem.size() >= 3 && stem.find_first_not_of("0123456789") == std::string_view::npos;
}

void HeadlessPlatform::toneLogLost(const std::string& error) {
  std::cerr << "racetime: --tone-log: " << error << "; the run goes on without it\n";
  outputLost_ = true;
}

Nanos HeadlessPlatform::timeOfDay() { return (options_.startTimeOfDay + now_) % kNanosPerDay; }

void HeadlessPlatform::scheduleTimedKeys() {
  while (!scriptEnded(options_.keys, nextScriptKey_)) {
    std::size_t after = 0;
    ScriptKey next = scriptKeyAt(options_.keys, nextScriptKey_, after);
    if (!next.at || *next.at > now_) return;
    nextScriptKey_ = after;
    if (next.stop) {
      stopHere();
      continue;
    }
    // Once due, every key on its way goes into the type-ahead queue in one
    // pump, which keeps at most its capacity of them: a key behind as many
    // others would be lost there, so it is lost here, and a script of a
    // million keys at one moment does not hold a million keys in memory.
    if (pending_.size() < KeyQueue::kCapacity) schedule({*next.at, std::move(next.key)});
  }
}

void HeadlessPlatform::endIfSignalled() const {
  if (const int signal = endSignal()) throw QuitRequest{128 + signal, false};
}

std::optional<Nanos> HeadlessPlatform::nextTimedStop() {
  // The run of timed items from the next one is looked through once, and
  // what it found holds until the item where the look ended has been taken:
  // a stop comes no earlier than the keys before it in the script, so the
  // latest of their moments stays its moment while they are taken.
  if (!stopLookedFor_ || nextScriptKey_ > stopLookEnd_) {
    stopLookedFor_ = true;
    stopDue_.reset();
    Nanos due = 0;
    std::size_t position = nextScriptKey_;
    while (!scriptEnded(options_.keys, position)) {
      std::size_t after = 0;
      const ScriptKey item = scriptKeyAt(options_.keys, position, after);
      if (!item.at) break;
      due = std::max(due, *item.at);
      if (item.stop) {
        stopDue_ = due;
        break;
      }
      position = after;
    }
    stopLookEnd_ = position;
  }
  if (!stopDue_) return std::nullopt;
  // Keys taken already arrive first.
  return std::max({now_, *stopDue_, latestArrival_});
}

void HeadlessPlatform::schedule(PendingKey key) {
  latestArrival_ = std::max(latestArrival_, key.arrival);
  pending_.push_back(std::move(key));
}

void HeadlessPlatform::stopHere() {
  std::cout.flush();
  std::cerr.flush();
  stopUntilContinued();
}

void HeadlessPlatform::advanceTo(Nanos time) {
  // A timed stop on the way: the clock halts at its moment, and the run
  // stops there.
  for (std::optional<Nanos> stop = nextTimedStop(); stop && *stop <= time; stop = nextTimedStop()) {
    moveClockTo(*stop);
    scheduleTimedKeys();  // the keys due before it, then the stop
  }
  moveClockTo(time);
}

void HeadlessPlatform::moveClockTo(Nanos time) {
  if (time <= now_) return;
  if (time > options_.timeLimit) {
    now_ = options_.timeLimit;
    runTones();
    std::cerr << "racetime: the run passed its time limit of "
              << static_cast<double>(options_.timeLimit) / static_cast<double>(kNanosPerSecond) << " virtual seconds\n";
    throw QuitRequest{kExitTimeLimit, false};
  }
  now_ = time;
  runTones();
}

void HeadlessPlatform::runTones() {
  if (!sound_) return;
  started_.clear();
  followClock(sound_->player, now_, 0, toneLog_.isOpen() ? &started_ : nullptr);
  if (started_.empty()) return;
  std::string lines;
  for (const ToneStart& tone : started_)
    lines += std::to_string(tone.startUnit) + ' ' + std::to_string(tone.frequencyHz) + ' ' +
             std::to_string(tone.durationUnits) + '\n';
  std::string error;
  if (!toneLog_.write(lines, error)) toneLogLost(error);
}

void HeadlessPlatform::pumpInput() {
  endIfSignalled();
  scheduleTimedKeys();
  while (!pending_.empty() && pending_.front().arrival <= now_) {
    typeAhead_.push(std::move(pending_.front().key));
    pending_.pop_front();
  }
}

void HeadlessPlatform::waitForInput(const Screen& screen) {
  endIfSignalled();
  scheduleTimedKeys();
  if (pending_.empty()) {
    ++idlePoints_;
    if (options_.shotsDirectory) {
      if (idlePoints_ == shotNumberLimit_) widenShotNames();
      writeShot(screen, shotName(idlePoints_, shotDigits_));
    }
    while (pending_.empty()) {
      if (scriptEnded(options_.keys, nextScriptKey_)) {
        presenter_.presentWithin(screen, now_, now_);
        std::cerr << "racetime: no keys left at " << waitForKeyText(idlePoints_) << "; ended\n";
        throw QuitRequest{0, true};
      }
      std::size_t after = 0;
      ScriptKey next = scriptKeyAt(options_.keys, nextScriptKey_, after);
      if (next.stop && !next.at) {  // at this idle point, after its shot
        nextScriptKey_ = after;
        stopHere();
      } else if (next.stop) {  // the idle point lasts until the stop's moment
        presenter_.presentWithin(screen, now_, *next.at);
        advanceTo(std::max(now_, *next.at));
        scheduleTimedKeys();
      } else {
        nextScriptKey_ = after;
        const Nanos arrival = next.at ? std::max(now_, *next.at) : now_ + kScriptKeyDelay;
        schedule({arrival, std::move(next.key)});
      }
    }
  }
  presenter_.presentWithin(screen, now_, pending_.front().arrival);
  advanceTo(pending_.front().arrival);
}

void HeadlessPlatform::sleepUntil(const Screen& screen, Nanos deadline) {
  endIfSignalled();
  presenter_.presentWithin(screen, now_, deadline);
  advanceTo(deadline);
}

void HeadlessPlatform::attachSound(Sound& sound) { sound_ = &sound; }

void HeadlessPlatform::finish(const Screen& screen) {
  presenter_.endRecording(now_);
  if (options_.shotsDirectory) writeShot(screen, "final");
  std::string error;
  if (toneLog_.isOpen() && !toneLog_.complete(error)) toneLogLost(error);
}

std::string shotName(int idlePoint, int digits) {
  char name[16];
  std::snprintf(name, sizeof name, "%0*d", digits, idlePoint);
  return name;
}

void HeadlessPlatform::widenShotNames() {
  // The shots so far take the wider names, so that every name has as many
  // digits and they sort in the order they were taken.
  const std::filesystem::path& folder = *options_.shotsDirectory;
  for (int n = 1; n < idlePoints_; ++n)
    for (const char* extension : {".png", ".txt"}) {
      std::error_code ignored;
      std::filesystem::rename(folder / (shotName(n, shotDigits_) + extension),
                              folder / (shotName(n, shotDigits_ + 1) + extension), ignored);
    }
  ++shotDigits_;
  shotNumberLimit_ *= 10;
}

void HeadlessPlatform::writeShot(const Screen& screen, const std::string& name) {
  std::string error;
  const std::filesystem::path base = *options_.shotsDirectory / name;
  const auto written = [&](const std::filesystem::path& path, auto write) {
    if (options_.carFile && sameFile(path, *options_.carFile)) {
      error = path.string() + ": leads to the car file " + options_.carFile->string();
      return false;
    }
    const bool sweeps = !shotsSwept_;
    shotsSwept_ = true;
    return write(screen, path, error, sweeps);
  };
  if (written(base.string() + ".png", writeScreenPng) && written(base.string() + ".txt", writeScreenTextFile)) return;
  // Said once: a full disk would otherwise repeat it at every idle point.
  if (!shotLost_) std::cerr << "racetime: --shots: " << error << "; the run goes on, later shots may be missing too\n";
  shotLost_ = true;
  outputLost_ = true;
}

}  // namespace racetime
