// Command lines that racetime and racetime-cars refuse, as a user types them:
// each message is one line on standard error that starts with the program's
// name, says what was wrong and what is taken, and ends with where the help
// is; the status is 2 and nothing is written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/sample_cars.h"
#include "support/test_folder.h"
#include "tools/editor_run.h"

namespace racetime {
namespace {

// One refused command line with the pieces its message has to contain. The pieces are matched
// separately, so the wording between them can change without touching the table.
struct Mistake {
  const char* program;  // "racetime" or "racetime-cars"
  std::vector<std::string> args;
  std::string wrong;     // what the message says was wrong
  std::string accepted;  // and what it says is taken
  // Names the command as well once one has been recognised; an unknown command such as "lst"
  // leaves only the program's name.
  std::string help;      // the help it points to: "racetime-cars list"
};

// Each row should hold a single mistake, so that the expected message is the one reported. That is
// why --keys without a value comes with --headless: --keys without --headless is a mistake of its
// own, with its own row. The last row puts --file before the command and still expects the help of
// league.
const Mistake kMistakes[] = {
    // racetime
    {"racetime", {"--nope"}, "there is no flag --nope", "", "racetime"},
    {"racetime", {"--mutee"}, "there is no flag --mutee", "(did you mean --mute?)", "racetime"},
    {"racetime", {"extra"}, "\"extra\" is no flag", "racetime takes flags only", "racetime"},
    {"racetime", {"--headless", "--keys"}, "--keys needs a value", "--keys SCRIPT, the keys typed", "racetime"},
    {"racetime", {"--mute=yes"}, "--mute is a flag", "takes no value", "racetime"},
    {"racetime", {"--keys", "E"}, "--keys goes with --headless", "--headless", "racetime"},
    {"racetime",
     {"--pass-rate", "fast"},
     "--pass-rate",
     "a decimal number of passes per clock tick from 0.01 to 100000",
     "racetime"},
    {"racetime", {"--window-size", "1x1"}, "--window-size", "expected WxH from 640x480 to 7680x4320", "racetime"},
    {"racetime",
     {"--headless", "--record", "race.txt"},
     "a recording is an animated GIF",
     "name a file ending in .gif",
     "racetime"},
    {"racetime",
     {"--headless", "--record-scale", "11"},
     "--record-scale",
     "expected a whole number from 1 to 10",
     "racetime"},
    {"racetime",
     {"--headless", "--keys", "E", "--keys-file", "-"},
     "--keys and --keys-file both give the keys",
     "give one of the two",
     "racetime"},
    // racetime-cars
    {"racetime-cars",
     {},
     "no command given",
     "give one of list, show, add, set, remove, reset, export, import, check",
     "racetime-cars"},
    {"racetime-cars",
     {"lst"},
     "\"lst\" is no command (did you mean list?)",
     "the commands are list, show, add, set, remove, reset, export, import, check, new, league or help",
     "racetime-cars"},
    {"racetime-cars", {"leage"}, "(did you mean league?)", "the commands are", "racetime-cars"},
    {"racetime-cars", {"help", "lst"}, "there is no command lst", "(did you mean list?)", "racetime-cars help"},
    {"racetime-cars", {"--file"}, "--file needs a value", "--file PATH, the car file", "racetime-cars"},
    {"racetime-cars", {"list", "--jsn"}, "list has no flag --jsn", "(did you mean --json?)", "racetime-cars list"},
    {"racetime-cars", {"list", "--json=1"}, "--json is a flag", "takes no value", "racetime-cars list"},
    {"racetime-cars", {"show"}, "show needs N", "the record number, from 1", "racetime-cars show"},
    {"racetime-cars",
     {"show", "1", "2"},
     "\"2\" is one argument too many",
     "racetime-cars show N [OPTIONS]",
     "racetime-cars show"},
    {"racetime-cars", {"show", "x"}, "\"x\" is no record number", "a whole number from 1 up", "racetime-cars show"},
    {"racetime-cars", {"add", "Hotel"}, "add needs --trans CODE", "the transmission code: 1 to 4", "racetime-cars add"},
    {"racetime-cars",
     {"add", "Hotel", "--trans", "1", "--times", "30=1,30=2"},
     "--times: 30 mph twice",
     "give each speed once",
     "racetime-cars add"},
    {"racetime-cars",
     {"set", "1", "speed=3"},
     "\"speed=3\" is not FIELD=VALUE",
     "a FIELD of name, trans, won, lost, t30 to t100, c9, c10",
     "racetime-cars set"},
    {"racetime-cars", {"set", "1", "won=1", "won=2"}, "won given twice", "give each field once", "racetime-cars set"},
    {"racetime-cars",
     {"set", "1", "trans=8"},
     "trans: \"8\"",
     "a transmission code, a whole number from 1 to 7",
     "racetime-cars set"},
    {"racetime-cars", {"reset"}, "give a record number N or --all", "one of the two", "racetime-cars reset"},
    {"racetime-cars", {"export", "CARS.REF"}, "CARS.REF is the car file", "name another file", "racetime-cars export"},
    {"racetime-cars",
     {"league", "--scale", "fast"},
     "--scale: \"fast\"",
     "none of short, medium, long",
     "racetime-cars league"},
    {"racetime-cars", {"league", "--csv", "--json"}, "--csv and --json", "give one of the two", "racetime-cars league"},
    {"racetime-cars",
     {"--file", "CARS.REF", "league", "--start-time", "noon"},
     "--start-time",
     "expected HH:MM:SS, got noon",
     "racetime-cars league"},
};

TEST(CommandLineMistakes, SayWhatWasWrongWhatIsTakenAndWhereTheHelpIs) {
  for (const Mistake& mistake : kMistakes) {
    // Rebuilds the command line, for example "racetime-cars show 1 2", so that a failure names its
    // row.
    std::string shown = mistake.program;
    for (const std::string& arg : mistake.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    // A new folder for each row keeps a file left by one command from being counted against the
    // next.
    TestFolder folder;
    // Gives the editor's commands a car file to work on, and the last check a known content to
    // compare with. The row that exports to CARS.REF depends on this name.
    writeFileBytes(folder.path / "CARS.REF", sampleCarFileBytes());
    // The name is a C string, so it is wrapped in a std::string to compare characters rather than
    // addresses. Any name other than "racetime" selects the editor.
    const std::string program = std::string(mistake.program) == "racetime" ? RACETIME_BINARY : RACETIME_CARS_BINARY;
    const EditorRun run = runProgram(program, folder.path, mistake.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string& message = run.err;
    // The colon and space belong to the check: without them a message from racetime-cars would
    // also pass as one from racetime.
    EXPECT_TRUE(message.starts_with(std::string(mistake.program) + ": ")) << message;
    // This and the next check look for the text anywhere in the message, so they don't fix the
    // order of the two parts.
    EXPECT_NE(message.find(mistake.wrong), std::string::npos) << message;
    EXPECT_NE(message.find(mistake.accepted), std::string::npos) << message;
    // Includes the final newline, so nothing may follow the pointer to the help. For "show x" the
    // end is "; see racetime-cars show --help".
    EXPECT_TRUE(message.ends_with("; see " + mistake.help + " --help\n")) << message;
    // The first newline has to be the last character; a second line would put one earlier. An
    // empty message would pass here, because size() - 1 wraps round to npos, but it fails the
    // check of the program's name above.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
    // Catches any new file, such as a recording begun before its name was refused.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
    // The list of names can't show a changed content, for example if "won=1" were stored before
    // the second "won=2" was refused.
    EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), sampleCarFileBytes());
  }
}

}  // namespace
}  // namespace racetime
