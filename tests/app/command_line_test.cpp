// The command line: every flag, bad values, flags out of their mode, outputs
// that would write the car file; whole runs of the real binary where the exit
// status of the run matters (every case checks the exit status, what standard
// error says, and that CARS.REF is byte for byte as it was); the data folder
// flags --data-dir DIR and --user-data.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/sanitized_build.h"
#include "support/stage_run.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Prepares the folder of a case beyond its car file; run inside the folder.
using Setup = void (*)();

// The link's name differs from the car file's, so comparing names as typed would not find the
// clash.
void linkToCarFile() { fs::create_symlink("CARS.REF", "link.ref"); }
// A hard link resolves to no other path: only the identity of the file shows that both names are
// one file.
void hardLinkToCarFile() { fs::create_hard_link("CARS.REF", "hard.ref"); }
// Leaves CARS.REF dangling: the folder data exists but data/cars.bin does not, so an output of
// that name would create the very file the car file's link names.
void carFileIsALinkToAMissingFile() {
  fs::remove("CARS.REF");
  fs::create_symlink("data/cars.bin", "CARS.REF");
  fs::create_directory("data");
}
// The real car file now sits under the name of the first shot, so a harmless-looking shots folder
// would overwrite it.
void carFileIsALinkIntoTheShots() {
  fs::create_directory("shots");
  fs::rename("CARS.REF", "shots/001.png");
  fs::create_symlink("shots/001.png", "CARS.REF");
}
// Serves two kinds of case: sub/../CARS.REF needs the folder to exist before the path leads
// anywhere, and other cases name the folder where a file is wanted.
void aFolder() { fs::create_directory("sub"); }
// The name typed ends in .gif, as a recording's should; the reserved form shows only once the link
// is followed. The folder sub is not made, so the link's target does not exist.
void linkToAHiddenName() { fs::create_symlink("sub/.racetime-abcdefgh.tmp", "link.gif"); }
// Here the car file itself lies under a reserved name, so a command line that names no output file
// is refused as well.
void carFileIsALinkToAHiddenName() {
  fs::rename("CARS.REF", ".racetime-abcdefgh.tmp");
  fs::create_symlink(".racetime-abcdefgh.tmp", "CARS.REF");
}
// Two car files with different contents. With --data-dir data the one in data is the one to
// protect, and an output named CARS.REF in the starting folder is then accepted.
void dataFolderWithCars() {
  fs::create_directory("data");
  writeFileBytes("data/CARS.REF", "other cars");
}
void badScriptFile() { writeFileBytes("script.txt", "S1{Enter}\r\nS2{Nope}\n"); }
// Types five keys: S, 1, Enter, 2, Enter. The line breaks of the file type nothing, and {at 2}
// belongs to the S after it.
void goodScriptFile() { writeFileBytes("script.txt", "{at 2}S\n1{Enter}\n2{Enter}\n"); }

// One command line with its expected outcome, run in a folder of its own.
struct ParseCase {
  std::vector<std::string> args;  // after the program's name
  std::optional<int> status;      // nothing: the program goes on to run
  std::string message;            // part of what standard error says; "" = nothing
  // Runs after the car file is written and before the folder is listed, so what it makes is not
  // taken for something the command line made.
  Setup setup = nullptr;
};

// What one call of parseCommandLine left behind: the status it returned, what it wrote to
// std::cerr, and the options it filled in.
struct Parsed {
  std::optional<int> status;
  std::string errors;
  RunOptions options;
};

// Calls parseCommandLine in this process, with std::cerr and std::cout turned into strings for the
// length of the call. The text for std::cout is caught but not handed back.
Parsed parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"racetime"};
  // The pointers borrow from args, which outlives the call below.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  Parsed parsed;
  std::ostringstream errors, output;
  // rdbuf returns the buffer it replaces; it is kept so that the stream can be given back its own.
  std::streambuf* oldErrors = std::cerr.rdbuf(errors.rdbuf());
  std::streambuf* oldOutput = std::cout.rdbuf(output.rdbuf());
  parsed.status = parseCommandLine(static_cast<int>(argv.size()), argv.data(), parsed.options);
  // Both streams must have their own buffers back before errors and output go out of scope, or
  // later writes would go to destroyed buffers.
  std::cerr.rdbuf(oldErrors);
  std::cout.rdbuf(oldOutput);
  parsed.errors = errors.str();
  return parsed;
}

// Quotes each word for the trace of a failing case, so that an empty argument shows as '' and a
// blank is visible: --pass-rate with " 1" becomes '--pass-rate' ' 1'. Quotes inside a word are not
// escaped, so the result is for reading, not for a shell.
std::string words(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "'" : " '") + arg + "'";
  return text;
}

// Every name under the current folder, links not followed.
std::vector<std::string> everything() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator("."))
    names.push_back(entry.path().string() + (entry.is_symlink() ? " (link)" : ""));
  // A folder is listed in no fixed order; sorted, two listings can be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kCarFile = carFileBytes(numberedCars(3));
// Written out and not taken from longestTimeText(), so a change of that wording fails the cases.
// It has to stand above kParseCases, which copies it at start-up: objects of one file are
// initialized in the order they are defined.
const std::string kLongest = "315576000 seconds (ten years)";

// The rows share nothing, so their order is free. A status of nothing means the line is accepted,
// and it must then be silent. A refused row needs a message, since "" demands silence. Some rows
// sit right at a limit: 315576000 seconds is accepted and 315576000.001 is not. 1e-400 reads as 0,
// which --max-seconds refuses and {at} takes. In {at 5}{at 6}E the first {at} fills columns 1 to
// 6, so the second is reported at column 7.
const ParseCase kParseCases[] = {
    // Good command lines.
    {{}, std::nullopt, ""},
    {{"--headless"}, std::nullopt, ""},
    {{"--headless", "--keys", "E", "--shots", "out", "--tone-log", "tones.txt", "--start-time", "23:59:59",
      "--max-seconds", "315576000", "--pass-rate", "100000"},
     std::nullopt,
     ""},
    {{"--fullscreen", "--window-size", "7680x4320", "--mute", "--pass-rate", "1"}, std::nullopt, ""},
    {{"--window-size", "640x480"}, std::nullopt, ""},
    {{"--headless", "--tone-log", "cars.ref"}, std::nullopt, ""},  // another file: names are exact
    {{"--headless", "--record", "race.gif", "--record-scale", "10"}, std::nullopt, ""},
    {{"--record", "race.gif", "--record-scale", "1"}, std::nullopt, ""},
    {{"--record-scale", "2"}, std::nullopt, ""},  // for recordings started with Scroll Lock
    {{"--headless", "--shots", "."}, std::nullopt, ""},
    {{"--help"}, 0, ""},
    {{"--version"}, 0, ""},
    // Outputs that would write the car file.
    {{"--headless", "--tone-log", "CARS.REF"}, 2, "--tone-log CARS.REF would write over the car file CARS.REF"},
    {{"--headless", "--tone-log", "./CARS.REF"}, 2, "would write over the car file CARS.REF"},
    {{"--headless", "--tone-log", "sub/../CARS.REF"}, 2, "would write over the car file CARS.REF", aFolder},
    {{"--headless", "--tone-log", "link.ref"}, 2, "--tone-log link.ref would write over the car file", linkToCarFile},
    {{"--headless", "--tone-log", "hard.ref"},
     2,
     "--tone-log hard.ref would write over the car file",
     hardLinkToCarFile},
    {{"--headless", "--tone-log", "data/cars.bin"}, 2, "would write over the car file", carFileIsALinkToAMissingFile},
    {{"--headless", "--record", "CARS.REF"}, 2, "--record CARS.REF would write over the car file CARS.REF"},
    {{"--record", "link.ref"}, 2, "--record link.ref would write over the car file", linkToCarFile},
    {{"--headless", "--data-dir", "data", "--record", "data/CARS.REF"},
     2,
     "--record data/CARS.REF would write over the car file data/CARS.REF",
     dataFolderWithCars},
    {{"--headless", "--shots", "CARS.REF"}, 2, "--shots CARS.REF would write over the car file CARS.REF"},
    {{"--headless", "--shots", "link.ref"}, 2, "--shots link.ref would write over the car file", linkToCarFile},
    {{"--headless", "--shots", "shots"}, 2, "which is the shot 001.png there", carFileIsALinkIntoTheShots},
    {{"--headless", "--data-dir", "data", "--tone-log", "data/CARS.REF"},
     2,
     "--tone-log data/CARS.REF would write over the car file data/CARS.REF",
     dataFolderWithCars},
    {{"--headless", "--data-dir", "data", "--shots", "data/CARS.REF"},
     2,
     "--shots data/CARS.REF would write over the car file data/CARS.REF",
     dataFolderWithCars},
    {{"--headless", "--data-dir", "data", "--tone-log", "CARS.REF"}, std::nullopt, "", dataFolderWithCars},
    {{"--headless", "--data-dir", "", "--tone-log", "t.txt"}, 2, "--data-dir needs a value"},
    // Names of the hidden files' pattern, which a later write's sweep could
    // take for a writer's leftover.
    {{"--headless", "--tone-log", ".racetime-abcdefgh.tmp"},
     2,
     "--tone-log .racetime-abcdefgh.tmp: a name of the form .racetime-XXXXXXXX.tmp, which racetime keeps for the "
     "hidden files of its writes"},
    {{"--record", "link.gif"}, 2, "--record link.gif: a name of the form .racetime-XXXXXXXX.tmp", linkToAHiddenName},
    {{"--headless", "--keys", "E"},
     2,
     "the car file CARS.REF leads to a name of the form",
     carFileIsALinkToAHiddenName},
    // Flags that mean nothing in the mode chosen.
    {{"--headless", "--fullscreen"}, 2, "--fullscreen means nothing with --headless"},
    {{"--headless", "--window-size", "800x600"}, 2, "--window-size means nothing with --headless"},
    {{"--headless", "--mute"}, 2, "--mute means nothing with --headless"},
    {{"--keys", "E"}, 2, "--keys goes with --headless"},
    {{"--keys-file", "script.txt"}, 2, "--keys-file goes with --headless"},
    {{"--shots", "out"}, 2, "--shots goes with --headless"},
    {{"--tone-log", "tones.txt"}, 2, "--tone-log goes with --headless"},
    {{"--start-time", "10:00:00"}, 2, "--start-time goes with --headless"},
    {{"--max-seconds", "5"}, 2, "--max-seconds goes with --headless"},
    // Empty values.
    {{"--headless", "--shots", ""}, 2, "--shots needs a value; it was given an empty one"},
    {{"--headless", "--tone-log", ""}, 2, "--tone-log needs a value"},
    {{"--headless", "--keys", ""}, 2, "--keys needs a value"},
    {{"--headless", "--keys-file", ""}, 2, "--keys-file needs a value"},
    {{"--headless", "--start-time", ""}, 2, "--start-time needs a value"},
    {{"--headless", "--max-seconds", ""}, 2, "--max-seconds needs a value"},
    {{"--pass-rate", ""}, 2, "--pass-rate needs a value"},
    {{"--window-size", ""}, 2, "--window-size needs a value"},
    {{"--headless", "--record", ""}, 2, "--record needs a value"},
    {{"--headless", "--record", "a.gif", "--record-scale", "0"}, 2, "--record-scale"},
    {{"--headless", "--record", "a.gif", "--record-scale", "11"}, 2, "--record-scale"},
    // Times: finite, above 0 where a limit, at most ten years.
    {{"--headless", "--max-seconds", "1e10"},
     2,
     "--max-seconds: expected a decimal number of seconds above 0 and at most " + kLongest + ", got 1e10"},
    {{"--headless", "--max-seconds", "315576000.001"}, 2, "got 315576000.001"},
    {{"--headless", "--max-seconds", "nan"}, 2, "got nan"},
    {{"--headless", "--max-seconds", "inf"}, 2, "got inf"},
    {{"--headless", "--max-seconds", "0"}, 2, "got 0"},
    {{"--headless", "--max-seconds", "-5"}, 2, "got -5"},
    {{"--headless", "--max-seconds", "5s"}, 2, "got 5s"},
    // Numbers as typed: decimal, with nothing around them.
    {{"--headless", "--max-seconds", "0x10"}, 2, "got 0x10"},
    {{"--headless", "--max-seconds", " 5"}, 2, "got  5"},
    {{"--headless", "--max-seconds", "5 "}, 2, "got 5 "},
    {{"--headless", "--max-seconds", "+5"}, 2, "got +5"},
    {{"--headless", "--max-seconds", "5e"}, 2, "got 5e"},
    {{"--headless", "--max-seconds", "."}, 2, "got ."},
    {{"--headless", "--max-seconds", "infinity"}, 2, "got infinity"},
    {{"--headless", "--max-seconds", "1e-400"}, 2, "got 1e-400"},  // 0 seconds
    {{"--headless", "--max-seconds", "1e400"}, 2, "got 1e400"},
    {{"--headless", "--max-seconds", ".5"}, std::nullopt, ""},
    {{"--headless", "--max-seconds", "5."}, std::nullopt, ""},
    {{"--headless", "--max-seconds", "2.5E+1"}, std::nullopt, ""},
    {{"--headless", "--keys", "{at 0x10}E"}, 2, "--keys: line 1, column 1: {at 0x10} needs a time from 0 to"},
    {{"--headless", "--keys", "{at  1}E"}, 2, "--keys: line 1, column 1: {at  1} needs a time from 0 to"},
    {{"--headless", "--keys", "{at 1 }E"}, 2, "--keys: line 1, column 1: {at 1 } needs a time from 0 to"},
    {{"--headless", "--keys", "{at +1}E"}, 2, "--keys: line 1, column 1: {at +1} needs a time from 0 to"},
    {{"--headless", "--keys", "{at 1e-400}E"}, std::nullopt, ""},
    {{"--pass-rate", "0x10"}, 2, "got 0x10"},
    {{"--pass-rate", " 1"}, 2, "got  1"},
    {{"--pass-rate", "1 "}, 2, "got 1 "},
    {{"--pass-rate", "0x1p-2"}, 2, "got 0x1p-2"},
    {{"--pass-rate", "1e5"}, std::nullopt, ""},
    {{"--headless", "--keys", "{at 1e10}E"},
     2,
     "--keys: line 1, column 1: {at 1e10} needs a time from 0 to " + kLongest},
    {{"--headless", "--keys", "{at inf}E"}, 2, "--keys: line 1, column 1: {at inf} needs a time from 0 to"},
    {{"--headless", "--keys", "{at nan}E"}, 2, "--keys: line 1, column 1: {at nan} needs a time from 0 to"},
    {{"--headless", "--keys", "{at 5}{at 6}E"}, 2, "--keys: line 1, column 7: a second {at} before the key"},
    {{"--pass-rate", "nan"},
     2,
     "--pass-rate: expected a decimal number of passes per clock tick from 0.01 to 100000, got nan"},
    {{"--pass-rate", "inf"}, 2, "got inf"},
    {{"--pass-rate", "0.005"}, 2, "got 0.005"},
    {{"--pass-rate", "100001"}, 2, "got 100001"},
    {{"--pass-rate", "fast"}, 2, "got fast"},
    // Window sizes: at most 7680 x 4320; whole numbers only.
    {{"--window-size", "16384x16384"}, 2, "--window-size: expected WxH from 640x480 to 7680x4320, got 16384x16384"},
    {{"--window-size", "7681x4320"}, 2, "got 7681x4320"},
    {{"--window-size", "7680x4321"}, 2, "got 7680x4321"},
    {{"--window-size", "639x480"}, 2, "got 639x480"},
    {{"--window-size", "99999999999x480"}, 2, "got 99999999999x480"},
    {{"--window-size", "800x600x"}, 2, "got 800x600x"},
    {{"--window-size", "+800x600"}, 2, "got +800x600"},
    {{"--window-size", "-800x-600"}, 2, "got -800x-600"},
    // Times of day.
    {{"--headless", "--start-time", "24:00:00"}, 2, "--start-time: expected HH:MM:SS, got 24:00:00"},
    {{"--headless", "--start-time", "99999999999:00:00"}, 2, "got 99999999999:00:00"},
    {{"--headless", "--start-time", "12:00"}, 2, "got 12:00"},
    {{"--headless", "--start-time", "12:00:00:00"}, 2, "got 12:00:00:00"},
    // Key scripts from a file.
    {{"--headless", "--keys-file", "script.txt"}, std::nullopt, "", goodScriptFile},
    {{"--headless", "--keys-file", "script.txt"},
     2,
     "--keys-file script.txt: line 2, column 3: unknown key {Nope}",
     badScriptFile},
    {{"--headless", "--keys-file", "missing.txt"}, 2, "--keys-file missing.txt: no such file or directory"},
    {{"--headless", "--keys-file", "sub"}, 2, "--keys-file sub: is a directory", aFolder},
    {{"--headless", "--keys-file", "/dev/zero"},
     2,
     "--keys-file /dev/zero: longer than 64 MiB, the most a key script may be"},
    {{"--headless", "--keys-file", "CARS.REF"}, 2, "--keys-file CARS.REF: line 1, column 26: character code 0"},
    {{"--headless", "--keys", "E", "--keys-file", "script.txt"},
     2,
     "--keys and --keys-file both give the keys: give one of the two; see racetime --help",
     goodScriptFile},
    // A recording is a GIF: a name ending in .gif, or a pipe or a device.
    {{"--headless", "--record", "race.txt"},
     2,
     "racetime: --record race.txt: a recording is an animated GIF: name a file ending in .gif (or a pipe or a "
     "device, such as /dev/stdout); see racetime --help"},
    {{"--headless", "--record", "race"}, 2, "--record race: a recording is an animated GIF"},
    {{"--record", "sub"}, 2, "--record sub: a recording is an animated GIF", aFolder},
    {{"--headless", "--record", "RACE.GIF"}, std::nullopt, ""},
    {{"--headless", "--record", "/dev/stdout"}, std::nullopt, ""},
    {{"--headless", "--record", "/dev/null"}, std::nullopt, ""},
    {{"--record-scale", "1.5"}, 2, "racetime: --record-scale: expected a whole number from 1 to 10, got 1.5"},
    {{"--record-scale", "+2"}, 2, "--record-scale: expected a whole number from 1 to 10, got +2"},
    // Flags that exclude each other.
    {{"--data-dir", "data", "--user-data"},
     2,
     "racetime: --data-dir and --user-data both name the folder to work in: give one of the two; see racetime "
     "--help"},
    // What the parser itself refuses.
    {{"--mutee"}, 2, "racetime: there is no flag --mutee (did you mean --mute?); see racetime --help"},
    {{"--mute=1"}, 2, "racetime: --mute is a flag and takes no value; see racetime --help"},
    {{"extra"}, 2, "racetime: \"extra\" is no flag: racetime takes flags only; see racetime --help"},
    {{"--headless", "--keys", "E", "--keys", "F"}, 2, "racetime: --keys is given more than once; give it once"},
    {{"--nope"}, 2, "racetime: there is no flag --nope; see racetime --help"},
    {{"--headless", "--keys"}, 2, "racetime: --keys needs a value: --keys SCRIPT, the keys typed"},
};

// Runs the whole table, accepted lines and --help and --version included. For each row the status,
// the message and the car file's bytes are checked; where a status came back, the current folder
// and the names in it must be unchanged as well.
TEST(CommandLine, RefusesWhatIsWrongWithStatusTwoBeforeWritingAnything) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(words(c.args));
    TestFolder folder;
    // Declared after folder and so destroyed before it; keep the two in this order.
    InsideFolder inside(folder.path);
    writeFileBytes("CARS.REF", kCarFile);
    // Has to follow the writing of CARS.REF, because several setups move it, remove it or link to
    // it.
    if (c.setup) c.setup();
    // Listed after the setup, so that just the command line's own doings show up as a difference.
    const std::vector<std::string> before = everything();
    const fs::path carFile = fs::absolute("CARS.REF");  // --data-dir moves the current folder
    const std::string carFileBefore = readFileBytes(carFile);
    const Parsed parsed = parse(c.args);
    // Compares two optionals: an accepted line (nothing) is not equal to one that ended with
    // status 0.
    EXPECT_EQ(parsed.status, c.status);
    // An empty message is tested apart, since find("") succeeds in any text and would let an
    // unexpected message pass.
    if (c.message.empty()) {
      EXPECT_EQ(parsed.errors, "");
    } else {
      // A part of the text is enough here; the whole runs further down compare complete messages.
      // The value must appear as typed, blanks included: " 5" has to give "got  5" with two
      // spaces.
      EXPECT_NE(parsed.errors.find(c.message), std::string::npos) << parsed.errors;
    }
    EXPECT_EQ(readFileBytes(carFile), carFileBefore);
    // True for status 0 too, so --help and --version may make nothing either. Accepted lines are
    // left out, as they may enter a data folder or make the shots' folder.
    if (parsed.status) {
      EXPECT_EQ(fs::current_path(), folder.path);
      // everything() lists the current folder, so this comparison leans on the check of the
      // current folder just before it.
      EXPECT_EQ(everything(), before) << "nothing is made by a refused command line";
    }
  }
}

// A bad argument of any length makes a message of a line or two: shown by
// its start and its length, as the car editor shows one.
TEST(CommandLine, ALongBadArgumentIsShownByItsStart) {
  // All digits, so it is well-formed decimal: decimalNumber reads it as an infinity, and as a rate
  // or a number of seconds it is out of range rather than misspelt.
  const std::string longText(100000, '7');
  // The row without a flag before the text makes it a stray argument. In the last row the argument
  // has 100002 bytes with its braces, yet the message must say 100000: the name between the braces
  // is what is measured.
  const std::vector<std::string> cases[] = {
      {"--headless", "--pass-rate", longText},
      {"--headless", "--start-time", longText},
      {"--headless", "--max-seconds", longText},
      {"--window-size", longText},
      {"--headless", longText},
      {"--headless", "--keys", "{" + longText + "}"},
  };
  for (const std::vector<std::string>& args : cases) {
    // The next to last word tells the cases apart without printing 100000 digits: the flag, or
    // --headless where the text is the stray argument.
    SCOPED_TRACE(args[args.size() - 2]);
    TestFolder folder;
    InsideFolder inside(folder.path);
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, 2);
    // Its start (in quotes where the message quotes it), then its length.
    EXPECT_NE(parsed.errors.find(std::string(40, '7')), std::string::npos) << parsed.errors.substr(0, 300);
    // With the check before it this pins the cut at kShownBytes: 40 sevens in a row must appear
    // and 41 must not.
    EXPECT_EQ(parsed.errors.find(std::string(41, '7')), std::string::npos) << parsed.errors.substr(0, 300);
    EXPECT_NE(parsed.errors.find("... (100000 bytes)"), std::string::npos) << parsed.errors.substr(0, 300);
    // Bounds the message as a whole, so that the long text cannot slip in by another way, such as
    // the usage hint.
    EXPECT_LT(parsed.errors.size(), 300u);
  }
}

// Follows accepted values into RunOptions: first a headless line, then one for the window.
TEST(CommandLine, GivesTheValuesAsTheRunUsesThem) {
  TestFolder folder;
  InsideFolder inside(folder.path);
  goodScriptFile();
  const Parsed parsed = parse({"--headless", "--keys-file", "script.txt", "--max-seconds", "2.5", "--pass-rate", "2",
                               "--start-time", "23:59:59", "--shots", "a/b", "--tone-log", "t.txt"});
  // ASSERT, because the options mean nothing after a refusal.
  ASSERT_EQ(parsed.status, std::nullopt) << parsed.errors;
  const HeadlessOptions& headless = parsed.options.headlessOptions;
  const std::vector<ScriptKey> keys = scriptKeys(headless.keys);
  // S, 1, Enter, 2, Enter: a sixth key would mean that a line break of the file was taken for a
  // key. The ASSERT also guards the indexing below.
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].key, "S");
  EXPECT_EQ(keys[0].at, 2 * kNanosPerSecond);
  // {Enter} is held as a carriage return; it comes third, after S and 1.
  EXPECT_EQ(keys[2].key, "\r");
  EXPECT_EQ(headless.timeLimit, 2'500'000'000);
  // Half of 54925493.2 ns is 27462746.6, rounded up. Halving kNanosPerClockTick, which is already
  // rounded down, in whole numbers would give 27462746.
  EXPECT_EQ(parsed.options.passInterval, 27'462'747) << "two passes a tick";
  // 23 * 3600 + 59 * 60 + 59 = 86399, the last second of the day.
  EXPECT_EQ(headless.startTimeOfDay, 86399 * kNanosPerSecond);
  EXPECT_TRUE(fs::is_directory("a/b")) << "the shots' folder is made once all is checked";
  EXPECT_EQ(headless.toneLog, fs::path("t.txt"));
  EXPECT_FALSE(fs::exists("t.txt")) << "the tone log appears when the run ends";

  // Parses into options of its own, so nothing of the headless line above carries over.
  const Parsed window = parse({"--window-size", "1920x1080", "--fullscreen"});
  ASSERT_EQ(window.status, std::nullopt) << window.errors;
  EXPECT_EQ(window.options.windowOptions.width, 1920);
  EXPECT_EQ(window.options.windowOptions.height, 1080);
  EXPECT_TRUE(window.options.windowOptions.fullscreen);
  // Without --pass-rate the interval stays empty, which keeps "not given" apart from any rate a
  // user may name.
  EXPECT_EQ(window.options.passInterval, std::nullopt);
}

// Whole runs of the real binary in a folder of their own.
struct RunCase {
  // Names the case in the trace of a failure.
  const char* what;
  std::string arguments;  // as shell words
  int status;
  // Compared in full, so the wording, the order of the lines and the last line break all count.
  std::string errors;  // all of standard error
  Setup setup = nullptr;
  // The text fed to the run. The default gives it an empty file, so a run that reads standard
  // input meets its end at once and does not wait for a terminal.
  const char* standardInput = "";
};

// fs::permissions replaces the whole mode unless told otherwise, so leaving out owner_write takes
// the right to write away.
void readOnlyCarFile() { fs::permissions("CARS.REF", fs::perms::owner_read | fs::perms::group_read); }
// Makes shots as well. A file cannot take the place of a folder named 001.png, so the first
// picture is bound to fail.
void firstShotIsAFolder() { fs::create_directories("shots/001.png"); }
// A link's relative target is read from the folder the link is in, hence the "../". final.png gets
// no link, so the run still has one picture it can write.
void shotLinksToTheCarFile() {
  fs::create_directory("shots");
  fs::create_symlink("../CARS.REF", "shots/001.png");
  fs::create_symlink("../CARS.REF", "shots/final.txt");
}
// The text lets the test tell an untouched log from one that was emptied or replaced.
void readOnlyToneLog() {
  writeFileBytes("tones.txt", "kept");
  fs::permissions("tones.txt", fs::perms::owner_read | fs::perms::group_read);
}
// Puts a folder in the car file's place; the checks on its bytes are skipped for this case.
void carFileIsAFolder() {
  fs::remove("CARS.REF");
  fs::create_directory("CARS.REF");
}

// The rows show the exit statuses: 0 for a normal end, 1 for a car file that cannot be used, 2 for
// a refused command line, 3 for a run past its time limit and 4 for a run that lost an output. The
// time limit outranks a lost output: the row with both expects 3 and both messages. Key scripts
// with blanks or {Esc} stand in single quotes because the arguments pass through a shell.
// /dev/full and /proc supply failures that do not depend on file permissions.
const RunCase kRunCases[] = {
    {"a normal end", "--headless --keys E --shots shots --tone-log tones.txt", 0, ""},
    {"no keys", "--headless", 0, "racetime: no keys left at the first wait for a key; ended\n"},
    {"keys that end before the exit key", "--headless --keys H --shots shots", 0,
     "racetime: no keys left at the 2nd wait for a key; ended\n"},
    {"keys from standard input", "--headless --keys-file - --shots shots", 0, "", nullptr, "H{Esc}\nE\n"},
    {"the tone log would write the car file", "--headless --keys E --tone-log CARS.REF", 2,
     "racetime: --tone-log CARS.REF would write over the car file CARS.REF; name another file; see racetime --help\n"},
    {"a tone log on a full device", "--headless --keys E --tone-log /dev/full", 4,
     "racetime: --tone-log: /dev/full: no space left on device; the run goes on without it\n"},
    {"a tone log under /proc", "--headless --keys E --tone-log /proc/racetime-tones.txt", 4,
     "racetime: --tone-log: /proc/racetime-tones.txt: no such file or directory; the run goes on without it\n"},
    {"a tone log in a missing folder", "--headless --keys E --tone-log missing/tones.txt", 4,
     "racetime: --tone-log: missing/tones.txt: no such file or directory; the run goes on without it\n"},
    {"a read-only tone log", "--headless --keys TE --tone-log tones.txt", 4,
     "racetime: --tone-log: tones.txt: read-only file; the run goes on without it\n", readOnlyToneLog},
    {"a shot that cannot be written, said once", "--headless --keys 'TH{Esc}E' --shots shots", 4,
     "racetime: --shots: shots/001.png: is a directory; the run goes on, later shots may be missing too\n",
     firstShotIsAFolder},
    {"shots in place of links to the car file", "--headless --keys E --shots shots", 4,
     "racetime: --shots: shots/001.png: leads to the car file CARS.REF; the run goes on, later shots may be missing "
     "too\n",
     shotLinksToTheCarFile},
    {"a shots folder that cannot be made", "--headless --keys E --shots /proc/racetime-shots", 2,
     "racetime: --shots: cannot make the folder /proc/racetime-shots; see racetime --help\n"},
    {"a key past ten years", "--headless --keys '{at 1e10}E'", 2,
     "racetime: --keys: line 1, column 1: {at 1e10} needs a time from 0 to 315576000 seconds (ten "
     "years), in decimal; see racetime --help\n"},
    {"a time limit of 1e10", "--headless --keys E --max-seconds 1e10", 2,
     "racetime: --max-seconds: expected a decimal number of seconds above 0 and at most 315576000 seconds (ten "
     "years), got "
     "1e10; see racetime --help\n"},
    {"a run past its time limit", "--headless --keys '{at 100}E' --max-seconds 5", 3,
     "racetime: the run passed its time limit of 5 virtual seconds\n"},
    {"a key at ten years and a limit of ten years", "--headless --keys '{at 315576000}E' --max-seconds 315576000", 0,
     ""},
    {"a lost output does not hide a time limit", "--headless --keys '{at 100}E' --max-seconds 5 --tone-log /dev/full",
     3,
     "racetime: the run passed its time limit of 5 virtual seconds\n"
     "racetime: --tone-log: /dev/full: no space left on device; the run goes on without it\n"},
    {"a read-only car file", "--headless --keys E", 1,
     "Error 75 at pgm-ctr: 1400\nracetime: CARS.REF: read-only file, so race results cannot be recorded\n",
     readOnlyCarFile},
    {"a folder as the car file", "--headless --keys E", 1,
     "Error 75 at pgm-ctr: 1400\nracetime: CARS.REF: is a directory, so race results cannot be recorded\n",
     carFileIsAFolder},
};

// Starts the real binary once for each row in a fresh folder, then checks its exit status, its
// complete standard error and the files it left.
TEST(CommandLine, WholeRunsEndWithTheirStatusAndKeepTheCarFile) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    InsideFolder inside(folder.path);
    writeFileBytes("CARS.REF", kCarFile);
    // Comes after the car file is written, since some setups replace it or change its mode.
    if (c.setup) c.setup();
    // Stays empty where the setup put a folder in the car file's place, as there are no bytes to
    // read; the comparison after the run is guarded by the same test.
    const std::string carFileBefore = fs::is_regular_file("CARS.REF") ? readFileBytes("CARS.REF") : "";
    // Lies in the case's own folder, as .stderr does, so cases cannot read each other's text.
    writeFileBytes(folder.path / ".stdin", c.standardInput);
    // The paths are quoted for the shell; the arguments are put in as they are, so the shell
    // splits them into words and strips their quotes.
    const std::string command = std::string("'") + RACETIME_BINARY + "' " + c.arguments + " <'" +
                                (folder.path / ".stdin").string() + "' 2>'" + (folder.path / ".stderr").string() + "'";
    const int result = std::system(command.c_str());
    // WEXITSTATUS has a meaning just for a process that exited. ASSERT leaves the test here, so
    // the rows after this one are not run.
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), c.status);
    // Equality, not a search: a message said twice, or an extra line in a row that expects "",
    // fails.
    EXPECT_EQ(readFileBytes(folder.path / ".stderr"), c.errors);
    if (fs::is_regular_file("CARS.REF")) {
      EXPECT_EQ(readFileBytes("CARS.REF"), carFileBefore);
    }
    // A setup is a plain function pointer, so comparing it tells which row this is.
    if (c.setup == readOnlyToneLog) {
      EXPECT_EQ(readFileBytes("tones.txt"), "kept");
    }
    if (c.setup == shotLinksToTheCarFile) {
      EXPECT_TRUE(fs::is_symlink("shots/001.png")) << "the link is left alone";
      EXPECT_TRUE(fs::is_symlink("shots/final.txt")) << "the link is left alone";
      // This name had no link in its way, so the picture must be there: bytes 1 to 3 of a PNG file
      // spell PNG, after a first byte that is no letter.
      EXPECT_EQ(readFileBytes("shots/final.png").substr(1, 3), "PNG");
    }
    // Looks through subfolders too, since hidden files named like .racetime-XXXXXXXX.tmp could be
    // left beside any output, in shots for instance.
    for (const auto& entry : fs::recursive_directory_iterator("."))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
          << entry.path() << ": no temporary file is left";
  }
}

// Blocks the first picture with a folder and checks what becomes of the shots after it. The run
// must report the loss by its status and still write shot 002 and the final one.
TEST(CommandLine, ALostShotDoesNotStopTheLaterOnes) {
  TestFolder folder;
  InsideFolder inside(folder.path);
  writeFileBytes("CARS.REF", kCarFile);
  firstShotIsAFolder();
  // Standard error is dropped here; the row "a shot that cannot be written, said once" of
  // kRunCases checks its text for the same keys.
  const std::string command =
      std::string("'") + RACETIME_BINARY + "' --headless --keys 'TH{Esc}E' --shots shots 2>/dev/null";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  // 4 although later shots succeed: a loss early in the run is not forgotten by its end.
  EXPECT_EQ(WEXITSTATUS(result), 4);
  EXPECT_TRUE(fs::is_directory("shots/001.png")) << "the folder in the shot's way is left alone";
  EXPECT_FALSE(fs::exists("shots/001.txt")) << "after its picture failed, the shot's text is not tried";
  // fs::file_size throws for a missing file, which fails the test just as an empty one does.
  for (const char* name : {"shots/002.png", "shots/002.txt", "shots/final.png", "shots/final.txt"})
    EXPECT_GT(fs::file_size(name), 0u) << name;
}

// A run's shots take the place of an earlier run's: the files of a shot's
// name in the folder are removed before the first shot, and only those.
TEST(CommandLine, TheShotsOfAnEarlierRunAreRemovedFirst) {
  TestFolder folder;
  InsideFolder inside(folder.path);
  writeFileBytes("CARS.REF", kCarFile);
  // A folder with the name of a shot this run does not reach: the clearing has to pass over it.
  fs::create_directories("shots/004.png");
  // 003.txt and 0999.png bear shot names, so they must go although this run makes no such shots.
  // notes.txt, 12.png with its two digits and 001.gif with its other ending must stay.
  for (const char* name : {"shots/001.png", "shots/003.txt", "shots/0999.png", "shots/final.txt", "shots/notes.txt",
                           "shots/12.png", "shots/001.gif"})
    writeFileBytes(name, "earlier");
  // The target is read from shots, so the link leads to the real notes.txt; the check of that
  // file's text at the end shows that nothing was written through the link.
  fs::create_symlink("notes.txt", "shots/005.png");
  const std::string command = std::string("'") + RACETIME_BINARY + "' --headless --keys E --shots shots 2>/dev/null";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("shots")) names.push_back(entry.path().filename().string());
  // The iterator gives no fixed order, and the expected list below is sorted by bytes, digits
  // before letters.
  std::sort(names.begin(), names.end());
  // Four of these names are the run's own: 001.png, 001.txt, final.png and final.txt. The other
  // five were there before and have survived.
  EXPECT_EQ(names, (std::vector<std::string>{"001.gif", "001.png", "001.txt", "004.png", "005.png", "12.png",
                                             "final.png", "final.txt", "notes.txt"}));
  // The name alone proves nothing, since an earlier 001.png was there; its contents must have
  // changed.
  EXPECT_NE(readFileBytes("shots/001.png"), "earlier");
  EXPECT_TRUE(fs::is_directory("shots/004.png")) << "a folder is left alone";
  EXPECT_TRUE(fs::is_symlink("shots/005.png")) << "a link is left alone";
  EXPECT_EQ(readFileBytes("shots/notes.txt"), "earlier");
}

// A key script file of the largest size is kept in at most three times its
// size: each run here may take no more memory for its data than that and a
// little for the program itself.
TEST(CommandLine, AKeyScriptFileOfTheLargestSizeIsKeptInBoundedMemory) {
  // A sanitizer's shadow memory leaves no room for a data limit: there, only
  // what the run says is checked.
  const std::string limitKiB =
      kSanitizedBuild ? "unlimited" : std::to_string((3 * kMaxKeyScriptBytes + (32 << 20)) >> 10);
  // One script file made of a repeated unit, with the outcome expected of a run that reads it.
  struct Case {
    const char* what;
    std::string unit;  // repeated to fill the file
    int status;
    const char* errors;
  };
  // The text shared by the two rows that end by --max-seconds 5.
  const char* timeLimit = "racetime: the run passed its time limit of 5 virtual seconds\n";
  // The units differ in how much text stands for one key: one byte in the first row, seven in the
  // second, and a mix in the third. The third asks for a key at 12.5 s, past the limit of 5, so
  // that run ends with status 3.
  const Case cases[] = {
      {"plain keys", "x", 3, timeLimit},
      // All at once: the type-ahead takes 15, and the script has ended.
      {"timed keys", "{at 0}x", 0, "racetime: no keys left at the first wait for a key; ended\n"},
      {"named and timed keys", "ab{Enter}{at 12.5}x\n", 3, timeLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    InsideFolder inside(folder.path);
    writeFileBytes("CARS.REF", kCarFile);
    {
      // Gathers about 1 MiB of units, so that the file is written in large pieces.
      std::string block;
      while (block.size() < (1 << 20)) block += c.unit;
      // Cuts the block back to whole units, so no {at 0} is split where two blocks meet. For the 7
      // bytes of "{at 0}x" that is 149796 units, or 1048572 bytes.
      block.resize((1 << 20) / c.unit.size() * c.unit.size());
      // Closed, and so flushed, at the end of this inner scope, before the program opens the file.
      std::ofstream out("keys.txt", std::ios::binary);
      // The size is tested with the next block already added, so the file cannot pass the limit.
      // With 64 MiB and blocks of 1048572 bytes, 64 blocks fit and the file ends 256 bytes short.
      for (std::size_t written = 0; written + block.size() <= kMaxKeyScriptBytes; written += block.size()) out << block;
    }
    // ulimit -d counts in KiB: three times 64 MiB and 32 MiB more make 229376. It binds the shell
    // and what the shell starts, not this test. The && keeps the program from running without the
    // limit should the shell refuse to set it.
    const std::string command = "ulimit -d " + limitKiB + " && '" + RACETIME_BINARY +
                                "' --headless --max-seconds 5 --keys-file keys.txt 2>stderr.txt";
    const int result = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(result));
    // Shows the run's own words on a mismatch, which tell a refused allocation from a wrong
    // ending.
    EXPECT_EQ(WEXITSTATUS(result), c.status) << readFileBytes("stderr.txt");
    EXPECT_EQ(readFileBytes("stderr.txt"), c.errors);
  }
}

// Each test may change the current folder; this puts it back.
class DataFolder : public testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the process has left the test folder by
  // the time folder is destroyed.
  void TearDown() override { fs::current_path(startFolder_); }
  TestFolder folder;

 private:
  // Read while the fixture is built, which happens anew for each test and before its body can
  // change folder.
  fs::path startFolder_ = fs::current_path();
};

// Takes args by value, as the program's name is put in front of them. Unlike the parse with one
// parameter it fills the caller's options and leaves std::cerr alone, so messages show up in the
// test's output.
std::optional<int> parse(std::vector<const char*> args, RunOptions& options) {
  args.insert(args.begin(), "racetime");
  return parseCommandLine(static_cast<int>(args.size()), args.data(), options);
}

// The two variables are passed in as values, with a null pointer for one that is unset, so the
// test does not touch the environment.
TEST(UserDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* expected;
  };
  // An empty XDG_DATA_HOME counts as unset. Where neither variable gives an absolute path, the
  // answer is an empty path and not a folder relative to the current one.
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/racetime"},
      {"/x/data", nullptr, "/x/data/racetime"},
      {nullptr, "/home/u", "/home/u/.local/share/racetime"},
      {"", "/home/u", "/home/u/.local/share/racetime"},
      // A relative XDG_DATA_HOME is not valid and is passed over.
      {"data", "/home/u", "/home/u/.local/share/racetime"},
      {nullptr, nullptr, ""},
      {"data", "home", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(userDataFolder(c.xdgDataHome, c.home), fs::path(c.expected))
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

// Covers the making of two levels at once. enterDataFolder answers with an empty text for success
// and otherwise with the reason.
TEST_F(DataFolder, AMissingFolderIsMadeWithItsParentsAndEntered) {
  const fs::path target = folder.path / "a" / "b";
  EXPECT_EQ(enterDataFolder(target), "");
  EXPECT_TRUE(fs::is_directory(target));
  // The system reports the current folder with links resolved, so the expected path is resolved
  // too, in case the test folder is reached through a link.
  EXPECT_EQ(fs::current_path(), fs::canonical(target));
  EXPECT_TRUE(fs::is_empty(target)) << "the trial file was left behind";
}

TEST_F(DataFolder, AnExistingFolderIsEnteredAsItIs) {
  writeFileBytes(folder.path / "CARS.REF", "cars");
  EXPECT_EQ(enterDataFolder(folder.path), "");
  EXPECT_EQ(fs::current_path(), fs::canonical(folder.path));
  // Nothing was added: a file made to try out writing must be gone again, and the car file stays.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// Walks through the ways a data folder can fail, and checks after each that the process has not
// moved and, at the end, that nothing was made.
TEST_F(DataFolder, FoldersThatCannotBeMadeOrWrittenAreRefusedAndLeftAlone) {
  writeFileBytes(folder.path / "file", "x");
  // The link's target does not exist. Two cases go through it, once as the folder itself and once
  // as a parent of the folder asked for.
  fs::create_symlink("missing/place", folder.path / "nowhere");
  struct Case {
    fs::path path;
    // A text ending in ": " is just the start of the message, with the system's reason to follow;
    // any other is the whole message.
    std::string expected;
  };
  // /proc takes no new files, not even from root.
  const Case cases[] = {
      {folder.path / "file", (folder.path / "file").string() + " is not a folder"},
      {folder.path / "file" / "sub", "cannot make the folder " + (folder.path / "file" / "sub").string() + ": "},
      {"/proc", "cannot write in the folder /proc: "},
      {"/proc/racetime-data", "cannot make the folder /proc/racetime-data: "},
      {folder.path / "nowhere", "cannot make the folder " + (folder.path / "nowhere").string() + ": " +
                                    (folder.path / "nowhere").string() +
                                    " is a link to missing/place, which leads nowhere"},
      {folder.path / "nowhere" / "sub", "cannot make the folder " + (folder.path / "nowhere" / "sub").string() + ": " +
                                            (folder.path / "nowhere").string() +
                                            " is a link to missing/place, which leads nowhere"},
  };
  // A refusal must leave the process here; it is compared after each case, so a wrong move is
  // blamed on the case that made it.
  const fs::path before = fs::current_path();
  for (const Case& c : cases) {
    const std::string error = enterDataFolder(c.path);
    // Compares the start alone, because the wording of the system's reason is left open.
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
    // For an open-ended text, something has to follow the colon; for the rest, the message must
    // match to its end.
    if (c.expected.ends_with(": ")) {
      EXPECT_GT(error.size(), c.expected.size()) << "no reason given: " << error;
    } else {
      EXPECT_EQ(error, c.expected);
    }
    EXPECT_EQ(fs::current_path(), before) << c.path;
  }
  // No folder named missing is there either, so nothing was created through the dangling link.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"file", "nowhere"}));
}

// The outputs are typed relative to the starting folder, and the run then moves into data. They
// must still mean start/shots and start/tones.txt, not start/data/shots and start/data/tones.txt,
// even with --data-dir last on the line.
TEST_F(DataFolder, DataDirEntersTheFolderAndKeepsRelativeOutputsWhereTheyWereTyped) {
  fs::current_path(folder.path);
  RunOptions options;
  EXPECT_EQ(parse({"--headless", "--shots", "shots", "--tone-log", "tones.txt", "--data-dir", "data"}, options),
            std::nullopt);
  // Resolved, to match the current folder as the system reports it and the full paths the options
  // are expected to hold.
  const fs::path start = fs::canonical(folder.path);
  EXPECT_EQ(fs::current_path(), start / "data");
  EXPECT_EQ(options.headlessOptions.shotsDirectory, start / "shots");
  EXPECT_EQ(options.headlessOptions.toneLog, start / "tones.txt");
  // Made where it was typed, and before the run begins.
  EXPECT_TRUE(fs::is_directory(start / "shots"));
}

TEST_F(DataFolder, UserDataEntersTheFolderUnderXdgDataHome) {
  fs::current_path(folder.path);
  ::setenv("XDG_DATA_HOME", (folder.path / "xdg").c_str(), 1);
  RunOptions options;
  // XDG_DATA_HOME belongs to the whole process, so it is removed again at the end of the test;
  // later tests in the same process do not meet it.
  EXPECT_EQ(parse({"--headless", "--user-data"}, options), std::nullopt);
  // Neither xdg nor the racetime folder in it existed, so both had to be made on the way.
  EXPECT_EQ(fs::current_path(), fs::canonical(folder.path) / "xdg" / "racetime");
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(DataFolder, BadDataFoldersEndWithStatusTwo) {
  fs::current_path(folder.path);
  writeFileBytes(folder.path / "file", "x");
  // In turn: a plain file, a folder below a plain file, an empty name, and two flags that exclude
  // each other.
  const std::vector<std::vector<const char*>> lines = {
      {"--headless", "--data-dir", "file"},
      {"--headless", "--data-dir", "file/sub"},
      {"--headless", "--data-dir", ""},
      {"--headless", "--data-dir", "a", "--user-data"},
  };
  for (const auto& line : lines) {
    // New options for each line, so a refused one leaves nothing behind for the next.
    RunOptions options;
    // Each line has at least three words, and line[2] is the value given to --data-dir.
    EXPECT_EQ(parse(line, options), kExitBadCommandLine) << line[2];
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.path));
  }
  // The last line names a folder "a" that could have been made; it must be missing, as the clash
  // of flags is refused before any folder is created.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace racetime
