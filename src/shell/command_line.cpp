/*
 * Turns argv into RunOptions and, when a data folder is asked for, moves the process into it.
 * Values go straight into the options or into local texts first; the time and window size texts
 * then pass through helpers that refuse trailing characters. The data folder comes last, since
 * entering it changes what relative paths mean, so output paths are made absolute before that. A
 * returned status ends the run; nothing returned means go on.
 */
#include "shell/command_line.h"

#include <CLI/CLI.hpp>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace racetime {

namespace {

// The fourth conversion catches trailing text: 12:00:00 fills three fields, while 12:00:00x fills
// four and is refused. The range tests also stop negative fields, which %d accepts. 01:02:03
// becomes 3723 seconds before scaling, and out is left alone on failure.
bool parseTimeOfDay(const std::string& text, Nanos& out) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  out = ((h * 60LL + m) * 60 + s) * kNanosPerSecond;
  return true;
}

// Both limits are inclusive, so 640x480 passes, while 800 alone or 640x480p fails on the
// conversion count. Width and height may already be overwritten when this returns false, so a
// caller must not go on with them.
bool parseWindowSize(const std::string& text, int& width, int& height) {
  char extra = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) != 2) return false;
  return width >= 640 && height >= 480 && width <= 16384 && height <= 16384;
}

}  // namespace

// A value that is not an absolute path falls through to the next choice. The empty path is the
// failure signal that parseCommandLine tests for.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "racetime";
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local/share/racetime";
  return {};
}

std::string enterDataFolder(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  std::error_code ec;
  // Tested apart from the creation below, so that a file in the way gets a plain message.
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
    return name + " is not a folder";
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot make the folder " + name + ": " + ec.message();
  // A trial file, made and removed at once: the permission bits alone do not
  // tell (root, read-only mounts, access lists).
  std::string trial = (folder / ".racetime-write-test-XXXXXX").string();
  // mkstemp replaces the six X's inside the string itself, so trial then holds the real name that
  // unlink needs.
  const int fd = ::mkstemp(trial.data());
  if (fd < 0) return "cannot write in the folder " + name + ": " + std::strerror(errno);
  ::close(fd);
  ::unlink(trial.c_str());
  // Entered last: with a relative folder the trial path is relative too, and after the change it
  // would no longer lead to the file to remove. A failure above leaves the current folder as it
  // was.
  if (::chdir(folder.c_str()) != 0) return "cannot enter the folder " + name + ": " + std::strerror(errno);
  return {};
}

std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options) {
  CLI::App app{"racetime: a drag race between two cars of the car file CARS.REF"};
  app.set_version_flag("--version", std::string("racetime ") + RACETIME_VERSION);
  std::string keys, startTime, windowSize, shots, toneLog;
  app.add_flag("--headless", options.headless, "Run without a window or audio, on a virtual clock");
  app.add_option("--keys", keys, "Headless: the keys typed, e.g. \"S3{Enter}\"");
  app.add_option("--shots", shots, "Headless: write a PNG and a text shot of the screen at each idle point into DIR")
      ->type_name("DIR");
  app.add_option("--tone-log", toneLog, "Headless: write one line per tone into FILE")->type_name("FILE");
  app.add_option("--start-time", startTime, "Headless: the virtual clock's time of day at start (default 12:00:00)")
      ->type_name("HH:MM:SS");
  // The lower bound of 1 keeps 0 free to mean that no rate was given.
  app.add_option("--pass-rate", options.passRate, "Race passes per second (default: one per clock tick)")
      ->check(CLI::Range(1.0, 100000.0));
  app.add_option("--max-seconds", options.headlessOptions.maxSeconds,
                 "Headless: end the run with status 3 after S virtual seconds (default 3600)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--fullscreen", options.windowOptions.fullscreen, "Open the window full screen (Alt+Enter toggles)");
  app.add_option("--window-size", windowSize, "The window's size in pixels, at least 640x480")->type_name("WxH");
  app.add_flag("--mute", options.windowOptions.mute, "Silence the sound device; timing stays the same");
  std::string dataDir;
  bool userData = false;
  auto* dataDirOption =
      app.add_option("--data-dir", dataDir, "Work in DIR (its CARS.REF), made when missing (default: the current folder)")
          ->type_name("DIR");
  app.add_flag("--user-data", userData,
               "Work in $XDG_DATA_HOME/racetime (~/.local/share/racetime), made when missing")
      ->excludes(dataDirOption);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help, version or error text and returns 0 for the first two; the library's
    // various error codes are folded into one status.
    const int status = app.exit(e);
    return status == 0 ? 0 : kExitBadCommandLine;
  }
  auto fail = [](const std::string& message) {
    std::cerr << "racetime: " << message << "\nRun with --help for more information.\n";
    return std::optional<int>(kExitBadCommandLine);
  };
  if (!keys.empty()) {
    std::string error;
    if (!parseKeyScript(keys, options.headlessOptions.keys, error)) return fail(error);
  }
  if (!shots.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (ec || !std::filesystem::is_directory(shots))
      return fail("--shots: cannot make the folder " + shots);
    options.headlessOptions.shotsDirectory = shots;
  }
  if (!toneLog.empty()) options.headlessOptions.toneLog = toneLog;
  if (!startTime.empty() && !parseTimeOfDay(startTime, options.headlessOptions.startTimeOfDay))
    return fail("--start-time: expected HH:MM:SS, got " + startTime);
  if (!windowSize.empty() &&
      !parseWindowSize(windowSize, options.windowOptions.width, options.windowOptions.height))
    return fail("--window-size: expected WxH of at least 640x480, got " + windowSize);
  if (!options.headless && (!keys.empty() || !shots.empty() || !toneLog.empty() || !startTime.empty()))
    return fail("--keys, --shots, --tone-log and --start-time go with --headless");
  // count() is used instead of testing the text, so an empty --data-dir is reported below and not
  // ignored.
  if (dataDirOption->count() > 0 || userData) {
    const std::string flag = userData ? "--user-data" : "--data-dir";
    const std::filesystem::path folder =
        userData ? userDataFolder(::getenv("XDG_DATA_HOME"), ::getenv("HOME")) : std::filesystem::path(dataDir);
    if (folder.empty())
      return fail(userData ? "--user-data: neither XDG_DATA_HOME nor HOME names a folder" : "--data-dir: no folder named");
    // Outputs keep the meaning they had in the folder the program was started from.
    auto& headless = options.headlessOptions;
    if (headless.shotsDirectory) headless.shotsDirectory = std::filesystem::absolute(*headless.shotsDirectory);
    if (headless.toneLog) headless.toneLog = std::filesystem::absolute(*headless.toneLog);
    const std::string error = enterDataFolder(folder);
    if (!error.empty()) {
      // Written directly and not through fail, so the hint about --help is left out.
      std::cerr << "racetime: " << flag << ": " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  return std::nullopt;
}

}  // namespace racetime
