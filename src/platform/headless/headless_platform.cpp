#include "platform/headless/headless_platform.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "console/runtime_error.h"
#include "platform/screen_shot.h"

namespace racetime {

namespace {

Nanos secondsToNanos(double seconds) { return static_cast<Nanos>(std::llround(seconds * 1e9)); }

}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  if (options_.toneLog) {
    toneLog_.open(*options_.toneLog, std::ios::out | std::ios::trunc);
    if (!toneLog_) throw std::runtime_error("--tone-log: cannot write " + options_.toneLog->string());
  }
}

Nanos HeadlessPlatform::timeOfDay() { return (options_.startTimeOfDay + now_) % kNanosPerDay; }

void HeadlessPlatform::scheduleTimedKeys() {
  while (nextScriptKey_ < options_.keys.size()) {
    const ScriptKey& next = options_.keys[nextScriptKey_];
    if (!next.atSeconds) return;
    const Nanos at = secondsToNanos(*next.atSeconds);
    if (at > now_) return;
    pending_.push_back({at, next.key});
    ++nextScriptKey_;
  }
}

void HeadlessPlatform::advanceTo(Nanos time) {
  if (time <= now_) return;
  const Nanos limit = secondsToNanos(options_.maxSeconds);
  if (time > limit) {
    now_ = limit;
    runTones();
    std::cerr << "racetime: the run passed its time limit of " << options_.maxSeconds
              << " virtual seconds\n";
    throw QuitRequest{kExitTimeLimit, false};
  }
  now_ = time;
  runTones();
}

void HeadlessPlatform::runTones() {
  if (!sound_) return;
  TonePlayer& player = sound_->player;
  const std::int64_t units = unitAtNanos(now_) - player.unitsElapsed();
  if (units <= 0) return;
  started_.clear();
  player.advance(units, toneLog_.is_open() ? &started_ : nullptr);
  for (const ToneStart& tone : started_)
    toneLog_ << tone.startUnit << ' ' << tone.frequencyHz << ' ' << tone.durationUnits << '\n';
}

void HeadlessPlatform::pumpInput(KeyQueue& keys) {
  scheduleTimedKeys();
  while (!pending_.empty() && pending_.front().arrival <= now_) {
    keys.push(std::move(pending_.front().key));
    pending_.pop_front();
  }
}

void HeadlessPlatform::waitForInput(const Screen& screen) {
  scheduleTimedKeys();
  if (pending_.empty()) {
    ++idlePoints_;
    if (options_.shotsDirectory) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d", idlePoints_);
      writeShot(screen, name);
    }
    if (nextScriptKey_ >= options_.keys.size()) throw QuitRequest{0, true};
    const ScriptKey& next = options_.keys[nextScriptKey_++];
    const Nanos arrival =
        next.atSeconds ? std::max(now_, secondsToNanos(*next.atSeconds)) : now_ + kScriptKeyDelay;
    pending_.push_back({arrival, next.key});
  }
  advanceTo(pending_.front().arrival);
}

void HeadlessPlatform::sleepUntil(const Screen&, Nanos deadline) { advanceTo(deadline); }

void HeadlessPlatform::attachSound(Sound& sound) { sound_ = &sound; }

void HeadlessPlatform::finish(const Screen& screen) {
  if (options_.shotsDirectory) writeShot(screen, "final");
  if (toneLog_.is_open()) {
    toneLog_.flush();
    if (!toneLog_) std::cerr << "racetime: --tone-log: writing " << options_.toneLog->string() << " failed\n";
  }
}

void HeadlessPlatform::writeShot(const Screen& screen, const std::string& name) {
  std::string error;
  const std::filesystem::path base = *options_.shotsDirectory / name;
  if (!writeScreenPng(screen, base.string() + ".png", error) ||
      !writeScreenTextFile(screen, base.string() + ".txt", error))
    std::cerr << "racetime: " << error << "\n";
}

}  // namespace racetime
