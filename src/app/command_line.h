#pragma once
// The command line: a window by default, or a headless run for automation.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/car_file.h"
#include "platform/gif_recording.h"
#include "platform/headless/headless_platform.h"
#include "platform/picture_geometry.h"
#include "system/files/user_folders.h"
#include "system/time/clock_tick.h"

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
  std::optional<PictureMode> picture;
  // Whether --fullscreen and --mute were given (they win over window.conf).
  bool fullscreenGiven = false;
  bool muteGiven = false;
};

struct RunOptions {
  bool headless = false;
  HeadlessOptions headlessOptions;
  WindowOptions windowOptions;
  // --record and --record-scale, for either platform.
  GifRecordingOptions recording;
  // The time between race passes; nothing = one pass per clock tick.
  std::optional<Nanos> passInterval;
  // Where notes of results written in place are kept: the user's state
  // folder (console/files/write_note.h), from the environment.
  std::filesystem::path noteFolder;
};

// The time between race passes the command line asked for, or one clock tick.
inline Nanos racePassInterval(const RunOptions& options) { return options.passInterval.value_or(kNanosPerClockTick); }

// Parses argv into `options`. Returns an exit status when the program should
// end at once (0 after --help or --version, 2 for a bad command line, with
// the message already written), or nothing to go on. Nothing is written
// before the whole command line has been checked.
// With --data-dir or --user-data the data folder is made when missing and
// becomes the current folder before it returns; output paths given relative
// are resolved first, against the folder the program was started from.
std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options);

// The one check every output path goes through: the message refusing the
// output `path` of `flag` when writing it would write the car file
// `carFile` (the same file, or the same path once links are resolved), or
// when its name (links followed) is of the hidden files' pattern, which the
// file writer keeps for itself; nothing when it is safe. Once parseCommandLine has returned, the car file
// is CARS.REF in the current folder, the default.
std::optional<std::string> carFileRefusal(std::string_view flag, const std::filesystem::path& path,
                                          const std::filesystem::path& carFile = std::string(kCarFileName));

// Makes `folder` ready as a data folder (prepareDataFolder, for the car file)
// and makes it the current folder. Returns what went wrong, or an empty text.
std::string enterDataFolder(const std::filesystem::path& folder);

}  // namespace racetime
