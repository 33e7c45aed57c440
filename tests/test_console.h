#pragma once
// A console over a headless platform, for tests: no window, a virtual clock.

#include <string>

#include "console/console.h"
#include "console/screen_text.h"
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

}  // namespace racetime
