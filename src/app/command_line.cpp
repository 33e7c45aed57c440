#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/car_file.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"

namespace racetime {

namespace {

constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;

// The flags' texts as given; each is checked after the parse.
struct GivenTexts {
  std::string keys, keysFile, shots, toneLog, startTime, maxSeconds, passRate, windowSize, dataDir;
};

// A whole number and nothing else: no sign, no blank.
bool wholeNumber(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty() && text[0] != '-';
}

// Two whole numbers joined by `separator`, e.g. "1280x960".
bool numberPair(std::string_view text, char separator, int& first, int& second) {
  const std::size_t at = text.find(separator);
  return at != std::string_view::npos && wholeNumber(text.substr(0, at), first) &&
         wholeNumber(text.substr(at + 1), second);
}

bool parseWindowSize(std::string_view text, int& width, int& height) {
  return numberPair(text, 'x', width, height) && width >= kMinWindowWidth && height >= kMinWindowHeight &&
         width <= kMaxWindowWidth && height <= kMaxWindowHeight;
}

// The bytes of a key script file, "-" for standard input, at most
// kMaxKeyScriptBytes of them.
bool readKeyScriptFile(const std::string& name, std::string& script, std::string& error) {
  const bool standardInput = name == "-";
  const int descriptor = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = systemReason(errno);
    return false;
  }
  // A file says how long it is: room for all of it at once, rather than
  // growing by copies that would hold the script twice over.
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    script.reserve(std::min(static_cast<std::size_t>(status.st_size), kMaxKeyScriptBytes));
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = systemReason(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (script.size() + static_cast<std::size_t>(got) > kMaxKeyScriptBytes) {
      error = "longer than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB, the most a key script may be";
      ok = false;
      break;
    }
    script.append(chunk, static_cast<std::size_t>(got));
  }
  if (!standardInput) ::close(descriptor);
  return ok;
}

// A shot is renamed into place: were the car file, links resolved, a shot's
// name in the folder, that shot would replace it.
std::optional<std::string> shotsRefusal(const std::filesystem::path& folder, const std::filesystem::path& carFile) {
  if (auto refusal = carFileRefusal("--shots", folder, carFile)) return refusal;
  const std::filesystem::path resolved = resolvedPath(carFile);
  if (resolved.parent_path() == resolvedPath(folder) && isShotFileName(resolved.filename().string()))
    return "--shots " + folder.string() + " would write over the car file " + carFile.string() +
           ", which is the shot " + resolved.filename().string() + " there; name another folder";
  return std::nullopt;
}

// The flags that mean something in one mode only.
struct ModeFlag {
  const CLI::Option* option;
  bool headless;  // true: --headless only; false: the window only
};

}  // namespace

std::optional<std::string> carFileRefusal(std::string_view flag, const std::filesystem::path& path,
                                          const std::filesystem::path& carFile) {
  if (!sameFile(path, carFile)) return std::nullopt;
  return std::string(flag) + " " + path.string() + " would write over the car file " + carFile.string() +
         "; name another file";
}

std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "racetime";
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local/share/racetime";
  return {};
}

namespace {

// The first folder on the way to `folder` (or `folder` itself) that is a
// symbolic link to nothing, which no folder can be made through.
std::optional<std::filesystem::path> danglingLinkOn(const std::filesystem::path& folder) {
  std::filesystem::path step;
  for (const std::filesystem::path& part : folder) {
    step /= part;
    std::error_code ec;
    if (std::filesystem::is_symlink(step, ec) && !std::filesystem::exists(step, ec)) return step;
  }
  return std::nullopt;
}

}  // namespace

std::string enterDataFolder(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
    return name + " is not a folder";
  if (const std::optional<std::filesystem::path> link = danglingLinkOn(folder)) {
    std::error_code ignored;
    return "cannot make the folder " + name + ": " + link->string() + " is a link to " +
           std::filesystem::read_symlink(*link, ignored).string() + ", which leads nowhere";
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot make the folder " + name + ": " + ec.message();
  // A trial file, made and removed at once: the permission bits alone do not
  // tell (root, read-only mounts, access lists). A folder that cannot be
  // written but holds a car file is taken, as the current folder would be:
  // results then go into the file in place, and a file that cannot be
  // written either is refused when the list opens it.
  std::string trial = (folder / ".racetime-write-test-XXXXXX").string();
  const int fd = ::mkstemp(trial.data());
  if (fd < 0) {
    const int failure = errno;
    if (!std::filesystem::is_regular_file(folder / kCarFileName, ec))
      return "cannot write in the folder " + name + ": " + std::strerror(failure);
  } else {
    ::close(fd);
    ::unlink(trial.c_str());
  }
  if (::chdir(folder.c_str()) != 0) return "cannot enter the folder " + name + ": " + std::strerror(errno);
  return {};
}

std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options) {
  CLI::App app{"racetime: a drag race between two cars of the car file CARS.REF"};
  app.set_version_flag("--version", std::string("racetime ") + RACETIME_VERSION + "\n" + RACETIME_LICENCE_LINE);
  GivenTexts given;
  app.add_flag("--headless", options.headless, "Run without a window or audio, on a virtual clock");
  CLI::Option* keys =
      app.add_option("--keys", given.keys, "Headless: the keys typed, e.g. \"S3{Enter}\"")->type_name("SCRIPT");
  CLI::Option* keysFile =
      app.add_option("--keys-file", given.keysFile, "Headless: the keys typed, read from FILE (- for standard input)")
          ->type_name("FILE")
          ->excludes(keys);
  CLI::Option* shots = app.add_option("--shots", given.shots,
                                      "Headless: write a PNG and a text shot of the screen at each idle point into DIR")
                           ->type_name("DIR");
  CLI::Option* toneLog =
      app.add_option("--tone-log", given.toneLog, "Headless: write one line per tone into FILE")->type_name("FILE");
  CLI::Option* startTime = app.add_option("--start-time", given.startTime,
                                          "Headless: the virtual clock's time of day at start (default 12:00:00)")
                               ->type_name("HH:MM:SS");
  CLI::Option* maxSeconds =
      app.add_option(
             "--max-seconds", given.maxSeconds,
             "Headless: end the run with status 3 after S virtual seconds; default 3600, at most " + longestTimeText())
          ->type_name("S");
  CLI::Option* passRate =
      app.add_option("--pass-rate", given.passRate, "Race passes per clock tick, 0.01 to 100000 (default 1)")
          ->type_name("N");
  CLI::Option* fullscreen =
      app.add_flag("--fullscreen", options.windowOptions.fullscreen, "Open the window full screen (Alt+Enter toggles)");
  CLI::Option* windowSize =
      app.add_option("--window-size", given.windowSize, "The window's size in pixels, from 640x480 to 7680x4320")
          ->type_name("WxH");
  CLI::Option* mute =
      app.add_flag("--mute", options.windowOptions.mute, "Silence the sound device; timing stays the same");
  bool userData = false;
  CLI::Option* dataDir = app.add_option("--data-dir", given.dataDir,
                                        "Work in DIR (its CARS.REF), made when missing (default: the current folder)")
                             ->type_name("DIR");
  app.add_flag("--user-data", userData, "Work in $XDG_DATA_HOME/racetime (~/.local/share/racetime), made when missing")
      ->excludes(dataDir);
  std::string record;
  CLI::Option* recordOption =
      app.add_option("--record", record, "Record what the screen shows into FILE as an animated GIF")
          ->type_name("FILE.gif");
  app.add_option("--record-scale", options.recording.scale,
                 "Recordings: each screen pixel as N columns by round(2.4 N) rows (default 1 by 1)")
      ->type_name("N")
      ->check(CLI::Range(1, 10));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : kExitBadCommandLine;
  }
  auto fail = [](const std::string& message) {
    std::cerr << "racetime: " << message << "\nRun with --help for more information.\n";
    return std::optional<int>(kExitBadCommandLine);
  };

  // Flags that mean nothing in the mode chosen, and empty values.
  const ModeFlag modeFlags[] = {{keys, true},        {keysFile, true},    {shots, true},
                                {toneLog, true},     {startTime, true},   {maxSeconds, true},
                                {fullscreen, false}, {windowSize, false}, {mute, false}};
  for (const ModeFlag& flag : modeFlags) {
    if (flag.option->count() == 0 || flag.headless == options.headless) continue;
    if (flag.headless) return fail(flag.option->get_name() + " goes with --headless");
    return fail(flag.option->get_name() + " means nothing with --headless, which has no window");
  }
  const std::pair<const CLI::Option*, const std::string*> values[] = {
      {keys, &given.keys},         {keysFile, &given.keysFile},     {shots, &given.shots},
      {toneLog, &given.toneLog},   {startTime, &given.startTime},   {maxSeconds, &given.maxSeconds},
      {passRate, &given.passRate}, {windowSize, &given.windowSize}, {dataDir, &given.dataDir},
      {recordOption, &record}};
  for (const auto& [option, text] : values)
    if (option->count() > 0 && text->empty())
      return fail(option->get_name() + " needs a value; it was given an empty one");

  // The values.
  HeadlessOptions& headless = options.headlessOptions;
  if (keys->count() > 0) {
    std::string error;
    if (!parseKeyScript(given.keys, headless.keys, error)) return fail("--keys: " + error);
  }
  if (keysFile->count() > 0) {
    std::string script, error;
    if (!readKeyScriptFile(given.keysFile, script, error) || !parseKeyScript(script, headless.keys, error))
      return fail("--keys-file " + given.keysFile + ": " + error);
  }
  if (startTime->count() > 0) {
    const std::optional<Nanos> timeOfDay = timeOfDayFromText(given.startTime);
    if (!timeOfDay) return fail("--start-time: expected HH:MM:SS, got " + given.startTime);
    headless.startTimeOfDay = *timeOfDay;
  }
  if (maxSeconds->count() > 0) {
    const std::optional<Nanos> limit = nanosFromText(given.maxSeconds);
    if (!limit || *limit == 0)
      return fail("--max-seconds: expected a decimal number of seconds above 0 and at most " + longestTimeText() +
                  ", got " + given.maxSeconds);
    headless.timeLimit = *limit;
  }
  if (passRate->count() > 0) {
    options.passInterval = passIntervalFromText(given.passRate);
    if (!options.passInterval)
      return fail("--pass-rate: expected a decimal number of passes per clock tick from 0.01 to 100000, got " +
                  given.passRate);
  }
  if (windowSize->count() > 0 &&
      !parseWindowSize(given.windowSize, options.windowOptions.width, options.windowOptions.height))
    return fail("--window-size: expected WxH from 640x480 to 7680x4320, got " + given.windowSize);

  // The data folder, entered only once all is checked.
  std::filesystem::path dataFolder;
  if (dataDir->count() > 0) dataFolder = given.dataDir;
  if (userData) {
    dataFolder = userDataFolder(::getenv("XDG_DATA_HOME"), ::getenv("HOME"));
    if (dataFolder.empty()) return fail("--user-data: neither XDG_DATA_HOME nor HOME names a folder");
  }
  const std::filesystem::path carFile =
      dataFolder.empty() ? std::filesystem::path(kCarFileName) : dataFolder / kCarFileName;

  // Outputs: never the car file. They keep the meaning they had in the folder
  // the program was started from.
  const auto whereTyped = [&](const std::string& path) {
    return dataFolder.empty() ? std::filesystem::path(path) : std::filesystem::absolute(path);
  };
  if (toneLog->count() > 0) {
    if (auto refusal = carFileRefusal("--tone-log", given.toneLog, carFile)) return fail(*refusal);
    headless.toneLog = whereTyped(given.toneLog);
  }
  if (recordOption->count() > 0) {
    if (auto refusal = carFileRefusal("--record", record, carFile)) return fail(*refusal);
    options.recording.path = whereTyped(record);
  }
  std::filesystem::path shotsFolder;
  if (shots->count() > 0) {
    if (auto refusal = shotsRefusal(given.shots, carFile)) return fail(*refusal);
    shotsFolder = whereTyped(given.shots);
  }

  // Only now is anything made.
  if (!dataFolder.empty()) {
    const std::string error = enterDataFolder(dataFolder);
    if (!error.empty()) {
      std::cerr << "racetime: " << (userData ? "--user-data" : "--data-dir") << ": " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  if (!shotsFolder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(shotsFolder, ec);
    if (ec || !std::filesystem::is_directory(shotsFolder))
      return fail("--shots: cannot make the folder " + given.shots);
    headless.shotsDirectory = shotsFolder;
  }
  headless.carFile = std::filesystem::path(kCarFileName);  // in the current folder, the data folder
  return std::nullopt;
}

}  // namespace racetime
