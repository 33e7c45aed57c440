#pragma once
// The command line: a window by default, or a headless run for automation.

#include <filesystem>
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
// With --data-dir or --user-data the data folder is made when missing and
// becomes the current folder before it returns; output paths given relative
// are resolved first, against the folder the program was started from.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options);

// The folder --user-data works in: $XDG_DATA_HOME/racetime, or
// $HOME/.local/share/racetime when XDG_DATA_HOME is unset, empty or relative
// (a relative one is not valid there). Empty when neither gives a folder.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);

// Makes `folder` (and its parents) when missing, checks that a file can be
// made in it, and makes it the current folder. Returns what went wrong, or an
// empty text.
std::string enterDataFolder(const std::filesystem::path& folder);

}  // namespace racetime
