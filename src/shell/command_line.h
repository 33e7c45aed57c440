#pragma once
// The command line: a window by default, or a headless run for automation.

#include <optional>
#include <string>

#include "platform/headless/headless_platform.h"

namespace racetime {

// Exit status of a bad command line.
constexpr int kExitBadCommandLine = 2;

// The window's flags; main() hands them to the SDL platform it makes.
struct WindowOptions {
  bool fullscreen = false;
  int width = 0;  // 0 = a size chosen from the desktop
  int height = 0;
  bool mute = false;
};

struct RunOptions {
  bool headless = false;
  HeadlessOptions headlessOptions;
  WindowOptions windowOptions;
  // Race passes per second; 0 = one pass per clock tick.
  double passRate = 0;
};

// Parses argv into `options`. Returns an exit status when the program should
// end at once (0 after --help or --version, 2 for a bad command line, with
// the message already written), or nothing to go on.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options);

}  // namespace racetime
