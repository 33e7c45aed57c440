#pragma once
// The window's settings that stay from one run to the next: its size, full
// screen, mute and picture mode, kept in $XDG_CONFIG_HOME/racetime/window.conf
// (~/.config/racetime/window.conf without it; on Windows
// %APPDATA%\racetime\window.conf) as "key = value" lines:
//
//   size = 1280x960
//   fullscreen = no
//   mute = no
//   picture = smooth
//
// Blank lines and lines starting with # are ignored. The command line's
// flags win over the file for their run alone; what the user changes in the
// window (its size, full screen with Alt+Enter, the picture with Pause) is
// written back as the window closes. Nothing of the program's own state (the
// sound switch, the car scale) is kept.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture_geometry.h"

namespace racetime {

// The largest window: 8K UHD. A larger one would take gigabytes and seconds
// per picture.
constexpr PixelSize kLargestWindowSize{7680, 4320};

// Each one absent when the file does not give it (or gives it wrongly).
struct WindowSettings {
  std::optional<PixelSize> size;
  std::optional<bool> fullscreen;
  std::optional<bool> mute;
  std::optional<PictureMode> picture;
  bool operator==(const WindowSettings&) const = default;
};

// The file, in userConfigFolder(); empty when the system names no folder for
// it. The first by the XDG rules from the variables' values, the second this
// user's.
std::filesystem::path windowSettingsFile(const char* xdgConfigHome, const char* home);
std::filesystem::path windowSettingsFile();

// The settings `text` gives. Each line that is not a setting, names none, or
// gives it a value it cannot have adds one message to `problems` ("LINE: what
// is wrong; ..."), and its setting keeps its default. A setting given twice
// takes the later value.
WindowSettings parseWindowSettings(std::string_view text, std::vector<std::string>& problems);

// The file's text for `settings`, a line each for those given.
std::string windowSettingsText(const WindowSettings& settings);

// The settings of `file`: none, and no problem, when it does not exist; none
// and one problem when it cannot be read, is no regular file or is longer
// than a settings file can be. Problems name the file.
WindowSettings readWindowSettings(const std::filesystem::path& file, std::vector<std::string>& problems);

// Writes `settings` into `file` (its folder made when missing) unless the file
// holds that text already, through the one file writer. False, with `error`,
// when it cannot.
bool keepWindowSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error);

}  // namespace racetime
