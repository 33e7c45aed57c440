#pragma once
// A console over a headless platform, for tests: no window, a virtual clock.

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/text/screen_text.h"
#include "platform/headless/headless_platform.h"

namespace racetime {

struct TestConsole {
  explicit TestConsole(HeadlessOptions options = {}) : platform(std::move(options)), console(platform) {}
  // Keys from a key script, typed at the next idle points.
  static HeadlessOptions withKeys(const std::string& script) {
    HeadlessOptions options;
    std::string error;
    parseKeyScript(script, options.keys, error);
    return options;
  }
  std::string row(int r) const { return readScreenRow(console.screen, r); }

  HeadlessPlatform platform;
  Console console;
};

// A headless platform that keeps the screen as it was at each idle point
// (`seen`) and at each timed wait (`slept`, with the wait's length).
struct RecordingPlatform : HeadlessPlatform {
  using HeadlessPlatform::HeadlessPlatform;
  void waitForInput(const Screen& screen) override {
    if (atIdle) atIdle(static_cast<int>(seen.size()) + 1);
    if (recording) {
      seen.push_back(screen);
      seenAt.push_back(now());
    }
    HeadlessPlatform::waitForInput(screen);
  }
  void sleepUntil(const Screen& screen, Nanos deadline) override {
    if (recording && recordSleeps) slept.push_back({screen, deadline - now()});
    HeadlessPlatform::sleepUntil(screen, deadline);
  }
  struct Sleep {
    Screen screen;
    Nanos length;
  };
  bool recording = true;  // off for long runs
  bool recordSleeps = true;
  std::function<void(int idlePoint)> atIdle;  // called at each wait for a key
  std::vector<Screen> seen;
  std::vector<Nanos> seenAt;  // the virtual time of each idle point
  std::vector<Sleep> slept;
};

}  // namespace racetime
