#pragma once
// The command line: a window by default, or a headless run for automation.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"
#include "platform/headless/headless_platform.h"

namespace racetime {

// Exit status of a bad command line.
constexpr int kExitBadCommandLine = 2;

// The largest window: 8K UHD. A larger one would take gigabytes and seconds
// per picture. The SDL platform also keeps it within the largest desktop.
constexpr int kMaxWindowWidth = 7680;
constexpr int kMaxWindowHeight = 4320;

// The longest key script a --keys-file may hold.
constexpr std::size_t kMaxKeyScriptBytes = 64 * 1024 * 1024;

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
  // The time between race passes; nothing = one pass per clock tick.
  std::optional<Nanos> passInterval;
};

// Parses argv into `options`. Returns an exit status when the program should
// end at once (0 after --help or --version, 2 for a bad command line, with
// the message already written), or nothing to go on. Nothing is written
// before the whole command line has been checked.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options);

// The one check every output path goes through: the message refusing the
// output `path` of `flag` when writing it would write the car file (CARS.REF
// in the current folder: the same file, or the same path once links are
// resolved), or nothing when it is safe.
std::optional<std::string> carFileRefusal(std::string_view flag, const std::filesystem::path& path);

}  // namespace racetime
