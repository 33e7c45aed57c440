/*
 * Turns the command line into a filled-in RunOptions, or into an exit status when the program
 * should stop there. Flags are first bound to plain texts, then CLI11 parses, and after that each
 * text is checked by hand in a fixed order: misplaced flags, then values, then places. The checks
 * pass back an optional message, and the first one found is printed and ends the run with the bad
 * command line status. Folders are made and entered, and old shots removed, after the checks have
 * passed. Output paths are settled before the current folder changes, because a relative path
 * would mean something else afterwards.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include "model/car_file.h"
#include "system/command_line/command_mistakes.h"
#include "system/command_line/help_formatter.h"
#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer.h"
#include "system/files/path_text.h"
#include "system/files/write_note.h"
#include "system/runtime_error.h"
#include "system/standard_error.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"

namespace racetime {

namespace {

// These two limits, and the largest size that goes with them, are also written out as 640x480 and
// 7680x4320 in the help and in the refusal of --window-size. A change here has to be made in those
// texts too.
constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;

// The flags' texts as given; each is checked after the parse.
struct GivenTexts {
  // Kept as text rather than as numbers so that CLI11 accepts whatever was typed and the refusals
  // below can quote it in their own words.
  std::string keys, keysFile, shots, toneLog, startTime, maxSeconds, passRate, windowSize, dataDir, picture;
};

// A whole number and nothing else: no sign, no blank.
bool wholeNumber(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  // from_chars takes neither a leading plus nor blanks, and reports a number too large for an int
  // as a failure. It does take a minus, which is why the first character is tested below.
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // Requiring the read to stop at the very end refuses a number with a tail: "12x" stops after two
  // characters of three. The value is already 12 by then, so a caller must not use it after a
  // false return.
  return failure == std::errc() && stop == end && !text.empty() && text[0] != '-';
}

// Two whole numbers joined by `separator`, e.g. "1280x960".
bool numberPair(std::string_view text, char separator, int& first, int& second) {
  const std::size_t at = text.find(separator);
  // With "1280x960" the separator is found at 4, giving "1280" and "960". The split is at the
  // first separator, so "1x2x3" leaves "2x3" for the second number and is refused.
  return at != std::string_view::npos && wholeNumber(text.substr(0, at), first) &&
         wholeNumber(text.substr(at + 1), second);
}

bool parseWindowSize(std::string_view text, int& width, int& height) {
  // The range is tested after both numbers are stored, so width and height may hold refused values
  // when this returns false. The caller ends the run in that case.
  return numberPair(text, 'x', width, height) && width >= kMinWindowWidth && height >= kMinWindowHeight &&
         width <= kMaxWindowWidth && height <= kMaxWindowHeight;
}

// The bytes of a key script file, "-" for standard input, at most
// kMaxKeyScriptBytes of them.
bool readKeyScriptFile(const std::string& name, std::string& script, std::string& error) {
  const bool standardInput = name == "-";
  // Descriptor 0 is borrowed, not opened here, which is why the close at the end leaves it alone.
  const int descriptor = standardInput ? 0 : openFile(pathFromText(name), OpenFor::readingToEnd);
  if (descriptor < 0) {
    // errno is turned into words at once, before another call can change it.
    error = systemReason(errno);
    return false;
  }
  // A file says how long it is: room for all of it at once, rather than
  // growing by copies that would hold the script twice over.
  FileDescription file;
  // The size is a hint for the reservation and nothing more: the loop reads until the end whatever
  // it says. Capping it keeps a huge file from claiming memory for a script that will be refused
  // anyway. Pipes and terminals skip this and grow as they are read.
  if (describeFile(descriptor, file) && file.regular)
    script.reserve(std::min(static_cast<std::size_t>(file.size), kMaxKeyScriptBytes));
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    const long got = readSome(descriptor, chunk, sizeof chunk);
    // A read interrupted by a signal has failed to deliver nothing but this one call, so it is
    // tried again instead of being reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = systemReason(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    // Tested before the append, so the script never holds more than the limit. A file of exactly
    // the limit passes, since the read after its last byte gives 0 and ends the loop.
    if (script.size() + static_cast<std::size_t>(got) > kMaxKeyScriptBytes) {
      error = "longer than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB, the most a key script may be";
      ok = false;
      break;
    }
    script.append(chunk, static_cast<std::size_t>(got));
  }
  // The failures in the loop break out instead of returning, so that they pass through this close
  // as well.
  if (!standardInput) closeDescriptor(descriptor);
  return ok;
}

// A shot is renamed into place: were the car file, links resolved, a shot's
// name in the folder, that shot would replace it.
std::optional<std::string> shotsRefusal(const std::filesystem::path& folder, const std::filesystem::path& carFile) {
  // The general check comes first: it covers a hidden name and a folder path that is itself the
  // car file. What remains is a car file lying inside the folder.
  if (auto refusal = carFileRefusal("--shots", folder, carFile)) return refusal;
  const std::filesystem::path resolved = resolvedPath(carFile);
  // Both sides are resolved, so a link cannot hide the match. If CARS.REF is a link to final.png
  // in the folder given to --shots, the parents agree and the name is a shot's, so the run is
  // refused.
  if (resolved.parent_path() == resolvedPath(folder) && isShotFileName(resolved.filename().string()))
    return "--shots " + folder.string() + " would write over the car file " + carFile.string() +
           ", which is the shot " + resolved.filename().string() + " there; name another folder";
  return std::nullopt;
}

// A recording is a GIF: a file named for one, or a pipe, a terminal, a
// device or an open descriptor (/dev/stdout), written as it is.
std::optional<std::string> recordingRefusal(const std::string& path) {
  // The length test is needed because the subtraction would wrap round for a path shorter than
  // four characters. Such a path gets an empty ending and goes on to the test for a pipe or
  // device.
  std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  // Lower case makes "RACE.GIF" as good as "race.gif". The cast to unsigned char matters: tolower
  // is undefined for a negative char, which a byte of a non-ASCII name can be.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".gif") return std::nullopt;
  try {
    const LinkEnd end = followLinks(pathFromText(path));
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(end.path, failure);
    // Without the .gif ending, the target has to exist already and be neither a plain file nor a
    // folder. A new name such as "race.png" therefore falls through to the refusal, as does a path
    // whose links raise a RuntimeError.
    if (end.descriptor >= 0 || (!failure && std::filesystem::exists(status) &&
                                !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status)))
      return std::nullopt;
  } catch (const RuntimeError&) {
  }
  return "--record " + shownInMessage(path, kLongestShownPath) +
         ": a recording is an animated GIF: name a file ending in .gif (or a pipe or a device, such as /dev/stdout)";
}

// Removes the shots an earlier run left in `folder`: the regular files of a
// shot's name (links and folders of such names are left alone, and are said
// when a shot cannot be written through them). Returns what went wrong, or
// an empty text.
std::string removeEarlierShots(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!isShotFileName(entry.path().filename().string())) continue;
    std::error_code failure;
    // is_regular_file follows links, so a link to a plain file would pass it; the second test is
    // what leaves links in place.
    if (!entry.is_regular_file(failure) || entry.is_symlink(failure)) continue;
    // remove also returns false when the file is already gone, without setting the error. Testing
    // both lets that case pass and stops at the first file that really cannot be removed.
    if (!std::filesystem::remove(entry.path(), failure) && failure)
      return "cannot remove the earlier shot " + entry.path().string() + ": " + failure.message();
  }
  // When the folder cannot be opened the iterator starts at its end, so the loop does nothing and
  // the error shows up here.
  if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
  return {};
}

// The flags that mean something in one mode only.
struct ModeFlag {
  const CLI::Option* option;
  bool headless;  // true: --headless only; false: the window only
};

}  // namespace

std::optional<std::string> carFileRefusal(std::string_view flag, const std::filesystem::path& path,
                                          const std::filesystem::path& carFile) {
  const std::string shown = shownInMessage(path.string(), kLongestShownPath);
  // A hidden name is refused whether or not it leads to the car file, so this comes before the
  // comparison of the two files.
  if (namesHiddenFile(path)) return std::string(flag) + " " + shown + ": " + kHiddenNameRefusal;
  if (!sameFile(path, carFile)) return std::nullopt;
  return std::string(flag) + " " + shown + " would write over the car file " + carFile.string() + "; name another file";
}

std::string enterDataFolder(const std::filesystem::path& folder) {
  if (std::string error = prepareDataFolder(folder, kCarFileName); !error.empty()) return error;
  std::error_code ec;
  // From here on relative paths start from the data folder, and the bare car file name means the
  // file in it. Paths typed by the user must have been made absolute before this call.
  std::filesystem::current_path(folder, ec);
  if (ec) return "cannot enter the folder " + shownInMessage(folder.string(), kLongestShownPath) + ": " + ec.message();
  return {};
}

namespace {

// The flags as declared, and the texts they were given; each text is checked
// after the parse.
struct DeclaredFlags {
  // CLI11 writes into these members through references taken when the flags are declared, so the
  // object has to stay where it is until the parse is done. The option pointers belong to the
  // CLI::App and have no value until the three declaring functions have run.
  GivenTexts given;
  std::string record, recordScale;
  bool userData = false;
  CLI::Option *keys, *keysFile, *shots, *toneLog, *startTime, *maxSeconds;            // headless
  CLI::Option *fullscreen, *windowSize, *mute, *picture;                              // the window
  CLI::Option *passRate, *dataDir, *userDataFlag, *recordOption, *recordScaleOption;  // either
};

constexpr const char* kHeadlessGroup = "Headless runs";
constexpr const char* kWindowGroup = "The window";

// Declaring: the headless run's flags.
void declareHeadlessFlags(CLI::App& app, DeclaredFlags& flags, RunOptions& options) {
  GivenTexts& given = flags.given;
  app.add_flag("--headless", options.headless, "Run without a window or audio, on a virtual clock")
      ->group(kHeadlessGroup);
  flags.keys = app.add_option("--keys", given.keys, "The keys typed, in order, e.g. \"S1{Enter}S2{Enter}\"")
                   ->type_name("SCRIPT")
                   ->group(kHeadlessGroup);
  flags.keysFile =
      app.add_option("--keys-file", given.keysFile,
                     "The keys typed, read from FILE (- for standard input), at most 64 MiB; not with --keys")
          ->type_name("FILE")
          ->group(kHeadlessGroup);
  flags.shots = app.add_option("--shots", given.shots,
                               "Write the screen as DIR/NNN.png and DIR/NNN.txt at each wait for a key, and as "
                               "final.png and final.txt at the end; the earlier run's shots in DIR (files of those "
                               "names) are removed first")
                    ->type_name("DIR")
                    ->group(kHeadlessGroup);
  flags.toneLog = app.add_option("--tone-log", given.toneLog, "Write one line per tone into FILE")
                      ->type_name("FILE")
                      ->group(kHeadlessGroup);
  flags.startTime =
      app.add_option("--start-time", given.startTime, "The virtual clock's time of day at the start (default 12:00:00)")
          ->type_name("HH:MM:SS")
          ->group(kHeadlessGroup);
  flags.maxSeconds =
      app.add_option("--max-seconds", given.maxSeconds,
                     "End the run with status 3 after S virtual seconds (default 3600, at most 315576000, ten years)")
          ->type_name("S")
          ->group(kHeadlessGroup);
}

// Declaring: the window's flags.
void declareWindowFlags(CLI::App& app, DeclaredFlags& flags, RunOptions& options) {
  flags.fullscreen =
      app.add_flag("--fullscreen", options.windowOptions.fullscreen, "Open the window full screen (Alt+Enter toggles)")
          ->group(kWindowGroup);
  flags.windowSize = app.add_option("--window-size", flags.given.windowSize,
                                    "The window's size in pixels, from 640x480 to 7680x4320 (default: as large as "
                                    "fits the desktop, at most 1280x960)")
                         ->type_name("WxH")
                         ->group(kWindowGroup);
  flags.mute = app.add_flag("--mute", options.windowOptions.mute, "Silence the tones; their timing stays the same")
                   ->group(kWindowGroup);
  flags.picture = app.add_option("--picture", flags.given.picture,
                                 "The picture: smooth (the default), sharp (square pixels) or scanlines; Pause takes "
                                 "the next")
                      ->type_name("MODE")
                      ->group(kWindowGroup);
}

// Declaring: the flags of either kind of run.
void declareRunFlags(CLI::App& app, DeclaredFlags& flags) {
  GivenTexts& given = flags.given;
  // No group is named for these flags, so the help lists them under CLI11's default heading rather
  // than under either mode's.
  flags.passRate =
      app.add_option("--pass-rate", given.passRate, "Race passes per clock tick, from 0.01 to 100000 (default 1)")
          ->type_name("N");
  flags.dataDir = app.add_option("--data-dir", given.dataDir,
                                 "Work in DIR, on its CARS.REF, made when missing (default: the current folder)")
                      ->type_name("DIR");
  flags.userDataFlag =
      app.add_flag("--user-data", flags.userData,
                   std::string("Work in ") + userDataFolderWords() + ", made when missing; not with --data-dir");
  flags.recordOption = app.add_option("--record", flags.record,
                                      "Record what the screen shows as an animated GIF into FILE.gif, a name ending "
                                      "in .gif (or a pipe or a device, such as /dev/stdout)")
                           ->type_name("FILE.gif");
  flags.recordScaleOption =
      app.add_option(
             "--record-scale", flags.recordScale,
             "Record each screen pixel as N columns by round(2.4 N) rows, N from 1 to 10 (default: 1 column by 1 row)")
          ->type_name("N");
}

// Checking: flags that mean nothing in the mode chosen, flags that exclude
// each other, and empty values.
std::optional<std::string> misplacedFlag(const DeclaredFlags& flags, bool headless) {
  const ModeFlag modeFlags[] = {{flags.keys, true},        {flags.keysFile, true},    {flags.shots, true},
                                {flags.toneLog, true},     {flags.startTime, true},   {flags.maxSeconds, true},
                                {flags.fullscreen, false}, {flags.windowSize, false}, {flags.mute, false},
                                {flags.picture, false}};
  for (const ModeFlag& flag : modeFlags) {
    // A flag passes when it was not given or when its mode is the one chosen. With --headless
    // --mute, the entry says false and the run says true, so the second message is returned;
    // --keys without --headless gets the first.
    if (flag.option->count() == 0 || flag.headless == headless) continue;
    if (flag.headless) return flag.option->get_name() + " goes with --headless";
    return flag.option->get_name() + " means nothing with --headless, which has no window";
  }
  if (flags.keys->count() > 0 && flags.keysFile->count() > 0)
    return "--keys and --keys-file both give the keys: give one of the two";
  if (flags.dataDir->count() > 0 && flags.userDataFlag->count() > 0)
    return "--data-dir and --user-data both name the folder to work in: give one of the two";
  const GivenTexts& given = flags.given;
  // Each option that takes a value is paired with the text it fills; a new one belongs in this
  // list. An empty text has to be caught here because an empty path in Places means that nothing
  // was asked for.
  const std::pair<const CLI::Option*, const std::string*> values[] = {
      {flags.keys, &given.keys},           {flags.keysFile, &given.keysFile},
      {flags.shots, &given.shots},         {flags.toneLog, &given.toneLog},
      {flags.startTime, &given.startTime}, {flags.maxSeconds, &given.maxSeconds},
      {flags.passRate, &given.passRate},   {flags.windowSize, &given.windowSize},
      {flags.picture, &given.picture},     {flags.dataDir, &given.dataDir},
      {flags.recordOption, &flags.record}, {flags.recordScaleOption, &flags.recordScale}};
  for (const auto& [option, text] : values)
    if (option->count() > 0 && text->empty())
      return option->get_name() + " needs a value; it was given an empty one: " + optionLabel(option);
  return std::nullopt;
}

// Checking: the values of the keys, the times and the window's size.
std::optional<std::string> takeValues(const DeclaredFlags& flags, RunOptions& options) {
  const GivenTexts& given = flags.given;
  HeadlessOptions& headless = options.headlessOptions;
  if (flags.keys->count() > 0) {
    std::string error;
    if (!parseKeyScript(given.keys, headless.keys, error)) return "--keys: " + error;
  }
  if (flags.keysFile->count() > 0) {
    std::string script, error;
    // The script is parsed only if the file was read in full, and either step leaves its reason in
    // the same error text.
    if (!readKeyScriptFile(given.keysFile, script, error) || !parseKeyScript(script, headless.keys, error))
      return "--keys-file " + shownInMessage(given.keysFile, kLongestShownPath) + ": " + error;
  }
  if (flags.startTime->count() > 0) {
    const std::optional<Nanos> timeOfDay = timeOfDayFromText(given.startTime);
    if (!timeOfDay) return "--start-time: expected HH:MM:SS, got " + shownInMessage(given.startTime);
    headless.startTimeOfDay = *timeOfDay;
  }
  if (flags.maxSeconds->count() > 0) {
    const std::optional<Nanos> limit = nanosFromText(given.maxSeconds);
    // Zero is tested separately from an unreadable text: it is a valid time, but no valid limit
    // for a run.
    if (!limit || *limit == 0)
      return "--max-seconds: expected a decimal number of seconds above 0 and at most " + longestTimeText() + ", got " +
             shownInMessage(given.maxSeconds);
    headless.timeLimit = *limit;
  }
  if (flags.passRate->count() > 0) {
    options.passInterval = passIntervalFromText(given.passRate);
    if (!options.passInterval)
      return "--pass-rate: expected a decimal number of passes per clock tick from 0.01 to 100000, got " +
             shownInMessage(given.passRate);
  }
  if (flags.windowSize->count() > 0 &&
      !parseWindowSize(given.windowSize, options.windowOptions.width, options.windowOptions.height))
    return "--window-size: expected WxH from 640x480 to 7680x4320, got " + shownInMessage(given.windowSize);
  if (flags.picture->count() > 0) {
    options.windowOptions.picture = pictureModeNamed(given.picture);
    if (!options.windowOptions.picture)
      return "--picture: expected smooth, sharp or scanlines, got " + shownInMessage(given.picture);
  }
  // The two flags are plain booleans, so false could mean "not given". The count tells the two
  // cases apart for whoever reads the options.
  options.windowOptions.fullscreenGiven = flags.fullscreen->count() > 0;
  options.windowOptions.muteGiven = flags.mute->count() > 0;
  // A failed parse can still leave a number behind: "3x" stores 3, which would pass the range test
  // below. Setting 0 makes the range test refuse it.
  if (flags.recordScaleOption->count() > 0 && !wholeNumber(flags.recordScale, options.recording.scale))
    options.recording.scale = 0;
  if (flags.recordScaleOption->count() > 0 && (options.recording.scale < 1 || options.recording.scale > 10))
    return "--record-scale: expected a whole number from 1 to 10, got " + shownInMessage(flags.recordScale);
  return std::nullopt;
}

// Where the run will work and what it will write: the data folder, and the
// outputs as paths that keep the meaning they had in the folder the program
// was started from.
struct Places {
  std::filesystem::path dataFolder;  // empty: the current folder
  std::filesystem::path shotsFolder;
};

// Checking: the data folder, and outputs that are never the car file.
std::optional<std::string> takePlaces(const DeclaredFlags& flags, RunOptions& options, Places& places) {
  const GivenTexts& given = flags.given;
  if (flags.dataDir->count() > 0) places.dataFolder = pathFromText(given.dataDir);
  if (flags.userData) {
    places.dataFolder = userDataFolder();
    if (places.dataFolder.empty()) return std::string("--user-data: ") + noUserDataFolderWords();
  }
  // The path is still relative to the folder the program was started from, like the outputs
  // compared with it below, so these comparisons must come before the data folder is entered.
  const std::filesystem::path carFile =
      places.dataFolder.empty() ? std::filesystem::path(kCarFileName) : places.dataFolder / kCarFileName;
  if (namesHiddenFile(carFile)) return "the car file " + carFile.string() + " leads to " + kHiddenNameRefusal;
  const auto whereTyped = [&](const std::string& path) {
    // Started in /tmp/a with --data-dir races, a tone log typed as t.txt becomes /tmp/a/t.txt.
    // Left relative, it would end up in races. With no data folder the current folder stays the
    // same and the path is kept as typed.
    return places.dataFolder.empty() ? pathFromText(path) : std::filesystem::absolute(pathFromText(path));
  };
  HeadlessOptions& headless = options.headlessOptions;
  if (flags.toneLog->count() > 0) {
    if (auto refusal = carFileRefusal("--tone-log", pathFromText(given.toneLog), carFile)) return refusal;
    headless.toneLog = whereTyped(given.toneLog);
  }
  if (flags.recordOption->count() > 0) {
    if (auto refusal = carFileRefusal("--record", pathFromText(flags.record), carFile)) return refusal;
    if (auto refusal = recordingRefusal(flags.record)) return refusal;
    options.recording.path = whereTyped(flags.record);
  }
  if (flags.shots->count() > 0) {
    if (auto refusal = shotsRefusal(pathFromText(given.shots), carFile)) return refusal;
    places.shotsFolder = whereTyped(given.shots);
  }
  return std::nullopt;
}

// The parse; an exit status when it ends the program (the help, the
// version, a command line the parser cannot take).
std::optional<int> parseFlags(CLI::App& app, int argc, const char* const* argv) {
  std::optional<std::string> mistake;
  try {
    app.parse(argc, argv);
    // A parse that raised nothing may still have left words over, and those count as a mistake
    // too.
    mistake = leftOverMistake(app);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // CLI11 derives its help and version exceptions from ParseError, so this handler has to stay
    // last or it would take them for mistakes.
    mistake = parseMistake(app, e);
  }
  if (!mistake) return std::nullopt;
  std::cerr << *mistake << "\n";
  return kExitBadCommandLine;
}

// Carrying out: the shots' folder, made once all is checked, the shots of
// an earlier run removed from it. Returns what went wrong, or nothing.
std::optional<std::string> makeShotsFolder(const Places& places, const DeclaredFlags& flags,
                                           HeadlessOptions& headless) {
  if (!places.shotsFolder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(places.shotsFolder, ec);
    // Both tests lead to the same message, so the cleaning below starts only on a path known to be
    // a folder.
    if (ec || !std::filesystem::is_directory(places.shotsFolder))
      return "--shots: cannot make the folder " + shownInMessage(flags.given.shots, kLongestShownPath);
    if (const std::string error = removeEarlierShots(places.shotsFolder); !error.empty()) return "--shots: " + error;
    headless.shotsDirectory = places.shotsFolder;
  }
  headless.carFile = std::filesystem::path(kCarFileName);  // in the current folder, the data folder
  return std::nullopt;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, RunOptions& options) {
  CLI::App app{
      "racetime: a drag race between two cars of the car file CARS.REF, in the manner of 1980s PC "
      "software. It opens a window; --headless runs without one, for scripts and tests.",
      "racetime"};
  setUpCommandLine(app)->setUsage(
      "racetime",
      "racetime [--fullscreen] [--window-size WxH] [--mute] [--picture MODE] [OPTIONS]\n"
      "racetime --headless [--keys SCRIPT | --keys-file FILE] [--shots DIR] [--tone-log FILE] [OPTIONS]");
  app.set_version_flag("--version", std::string("racetime ") + RACETIME_VERSION + "\n" + RACETIME_LICENCE_LINE,
                       "Print the version and the licence and exit");
  app.footer(
      "Exit status: 0 a normal end, 1 a run-time error, 2 a bad command line, no display, or a data folder that "
      "cannot be made or written, 3 a headless run that passed --max-seconds, 4 a normal end that lost a shot, the "
      "tone log or the recording.");
  // Declared after the app and filled by the three calls that follow; all three are needed, since
  // the checks read option pointers from every group.
  DeclaredFlags flags;
  declareRunFlags(app, flags);
  declareHeadlessFlags(app, flags, options);
  declareWindowFlags(app, flags, options);
  if (const std::optional<int> status = parseFlags(app, argc, argv)) return status;
  Places places;
  // The order matters: takeValues and takePlaces rely on flags that exclude each other having been
  // refused already. Each step is skipped once there is a refusal, so one mistake is reported at a
  // time.
  std::optional<std::string> refusal = misplacedFlag(flags, options.headless);
  if (!refusal) refusal = takeValues(flags, options);
  if (!refusal) refusal = takePlaces(flags, options, places);
  if (refusal) {
    std::cerr << mistakeMessage(app, *refusal) << "\n";
    return kExitBadCommandLine;
  }
  // A non-empty folder means that one of the two folder flags was given, and never both, so
  // userData alone decides which name the message shows.
  if (!places.dataFolder.empty()) {
    if (const std::string error = enterDataFolder(places.dataFolder); !error.empty()) {
      std::cerr << "racetime: " << (flags.userData ? "--user-data" : "--data-dir") << ": " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  // Runs last because it deletes files: a mistake found earlier leaves the shots of the previous
  // run untouched.
  if (const std::optional<std::string> error = makeShotsFolder(places, flags, options.headlessOptions)) {
    std::cerr << mistakeMessage(app, *error) << "\n";
    return kExitBadCommandLine;
  }
  options.noteFolder = userStateFolder();
  return std::nullopt;
}

}  // namespace racetime
