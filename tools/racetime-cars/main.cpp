// racetime-cars: the car editor that comes with racetime. Adds, changes or
// removes the cars kept in the car file CARS.REF.

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "car_file_place.h"
#include "car_text.h"
#include "commands.h"
#include "system/command_line/command_mistakes.h"
#include "system/command_line/help_formatter.h"
#include "system/files/file_writer.h"
#include "system/files/path_text.h"
#include "system/files/user_folders.h"
#include "system/files/write_note.h"
#include "system/process/broken_pipes.h"
#include "system/process/end_signals.h"
#include "system/process/program_arguments.h"
#include "system/process/standard_descriptors.h"
#include "system/runtime_error.h"

using namespace racetime;

namespace {

// What the command line gives, filled in by the parse.
struct CommandValues {
  // The parser writes into these members by reference and the commands' lambdas read them the same
  // way, so the struct must stay where it is from the declaring until the command has run.
  std::string file = "CARS.REF";
  std::string dataDir;
  bool userData = false;
  // The flags that name the car file, as declared.
  const CLI::Option* fileFlag = nullptr;
  // The option pointers tell whether a flag was given at all, which the values cannot: `file`
  // holds its default without --file, and `dataDir` is empty both when left out and when given as
  // an empty text.
  const CLI::Option* dataDirFlag = nullptr;
  const CLI::Option* userDataFlag = nullptr;
  bool json = false;
  bool csv = false;
  // Kept as typed; the command that takes it gets the text. It stays empty for a reset given --all
  // without N.
  std::string number;
  AddOptions add;
  std::vector<std::string> assignments;
  bool all = false;
  std::string csvFile;
  bool replace = false;
  bool samples = false;
  bool force = false;
  // Two of its fields are not bound to options: `form` is set as the league command starts, and
  // `progress` in carryOut.
  LeagueOptions league;
  std::string helpCommand;
  // JSON would win over CSV, but checkCommandLine refuses the two together before a command asks.
  OutputForm form() const { return json ? OutputForm::json : csv ? OutputForm::csv : OutputForm::table; }
};

// A subcommand, and what it does once the whole command line is taken.
struct Command {
  // Owned by the parent CLI::App, so the pointer is good as long as that lives.
  CLI::App* app;
  // Gives the program's exit status; a failure comes as an exception, which carryOut turns into a
  // message and a status.
  std::function<int(Editor&)> carryOut;
};

// A command that ends with status 0 unless it throws.
template <typename Call>
std::function<int(Editor&)> done(Call call) {
  // Holds its own copy of `call`, since the lambda passed in is a temporary that is gone by the
  // time the command runs.
  return [call](Editor& editor) {
    call(editor);
    return kExitDone;
  };
}

constexpr const char* kRecordNumber = "The record number, from 1";

// Declaring: each subcommand, its arguments and flags.

Command declareList(CLI::App& app, CommandValues& v) {
  CLI::App* list = app.add_subcommand("list", "One line a car: number, name, transmission, won, lost, 0-60 mph time");
  // Several subcommands bind the same `json` and `csv`. They cannot clash, because one command
  // line takes at most one subcommand.
  list->add_flag("--json", v.json, "Every field of every car as JSON, an array of objects");
  list->add_flag("--csv", v.csv, "Every field of every car as CSV, with the same names as the JSON");
  // The form is asked for inside the lambda, when the parse has filled the flags; at declaring
  // time it would still be the table.
  return {list, done([&v](Editor& editor) { listCars(editor, v.form()); })};
}

Command declareShow(CLI::App& app, CommandValues& v) {
  CLI::App* show = app.add_subcommand("show", "Every field of record N, and filler bytes that are not blanks");
  show->add_option("N", v.number, kRecordNumber)->required();
  // There is no --csv here, so the form passed on is JSON or the table.
  show->add_flag("--json", v.json, "The fields as JSON, as list gives them, and the fillers that are not blanks");
  return {show, done([&v](Editor& editor) { showCar(editor, v.number, v.form()); })};
}

Command declareAdd(CLI::App& app, CommandValues& v) {
  CLI::App* add = app.add_subcommand("add", "Add a car at the end of the file, with no wins or losses");
  add->add_option("NAME", v.add.name, "The name, at most 25 characters of the PC character set")->required();
  add->add_option("--trans", v.add.trans,
                  "The transmission code: 1 to 4 the 6- to 3-speed manual, 5 to 7 the 5- to 3-speed automatic")
      ->required()
      ->type_name("CODE");
  add->add_option("--times", v.add.times,
                  "Seconds to each speed, 30=2.5,40=3.6,... (30 to 100 mph; a speed not given is 0)")
      ->type_name("LIST");
  add->add_option("--road-test", v.add.roadTest,
                  "Published times from standstill, 0-30=2.2,0-60=5.1,0-100=12.0, at least two and reaching 60 mph "
                  "or more: the ladder is derived from them as the sample cars' is; not with --times")
      ->type_name("LIST");
  return {add, done([&v](Editor& editor) { addCar(editor, v.add); })};
}

Command declareSet(CLI::App& app, CommandValues& v) {
  CLI::App* set = app.add_subcommand("set", "Change fields of record N; every other byte stays as it was");
  set->add_option("N", v.number, kRecordNumber)->required();
  // A vector takes as many words as follow, so N has to be declared before it: `set 3 won=0
  // lost=0` gives the number 3 and two assignments.
  set->add_option("FIELD=VALUE", v.assignments,
                  "name=TEXT, trans=CODE (1 to 7), won=N and lost=N (0 to 16777216), t30 to t100=SECONDS, c9= and "
                  "c10= (kept values, any number)")
      ->required();
  return {set, done([&v](Editor& editor) { setFields(editor, v.number, v.assignments); })};
}

Command declareRemove(CLI::App& app, CommandValues& v) {
  CLI::App* remove = app.add_subcommand("remove", "Remove record N; the records after it move up one");
  remove->add_option("N", v.number, kRecordNumber)->required();
  return {remove, done([&v](Editor& editor) { removeCar(editor, v.number); })};
}

Command declareReset(CLI::App& app, CommandValues& v) {
  CLI::App* reset = app.add_subcommand("reset", "Set won and lost to 0 for record N, or with --all for every car");
  // Not marked required, since --all can stand in its place; resetCounts gets both and sees which
  // was given.
  reset->add_option("N", v.number, kRecordNumber);
  reset->add_flag("--all", v.all, "Every car, in place of N");
  return {reset, done([&v](Editor& editor) { resetCounts(editor, v.number, v.all); })};
}

Command declareExport(CLI::App& app, CommandValues& v) {
  CLI::App* exportCommand =
      app.add_subcommand("export", "Write the cars as CSV (UTF-8, a header row) to FILE or to standard output");
  // Left out, it passes an empty text to exportCars, which stands for standard output just as -
  // does.
  exportCommand->add_option("FILE", v.csvFile, "The CSV file to write (default, or -: standard output)");
  return {exportCommand, done([&v](Editor& editor) { exportCars(editor, v.csvFile); })};
}

Command declareImport(CLI::App& app, CommandValues& v) {
  CLI::App* importCommand = app.add_subcommand(
      "import", "Add the cars of a CSV file (columns name,trans,won,lost,t30...t100,c9,c10): all of them or none");
  // Required, unlike the FILE of export: reading standard input has to be asked for with -.
  importCommand->add_option("FILE", v.csvFile, "The CSV file to read: a file, a pipe, or - for standard input")
      ->required();
  importCommand->add_flag("--replace", v.replace, "Replace every car of the file by the imported ones");
  return {importCommand, done([&v](Editor& editor) { importCars(editor, v.csvFile, v.replace); })};
}

Command declareCheck(CLI::App& app, CommandValues& v) {
  CLI::App* check = app.add_subcommand("check", "Report faults of each record; exit status 1 when any is found");
  check->add_flag("--json", v.json, "The faults as JSON: the file, its count of cars and the problems");
  check->add_flag("--csv", v.csv, "The faults as CSV, one row a problem, with the same names as the JSON");
  // Not wrapped in done(), because the status depends on what the check finds: problems give 1
  // without an exception.
  return {check, [&v](Editor& editor) { return checkCars(editor, v.form()); }};
}

Command declareNew(CLI::App& app, CommandValues& v) {
  CLI::App* newCommand = app.add_subcommand("new", "Make an empty car file, or one holding the sample cars");
  newCommand->add_flag("--samples", v.samples, "Put the 26 sample cars in it");
  newCommand->add_flag("--force", v.force, "Replace a file that is there already");
  return {newCommand, done([&v](Editor& editor) { newCarFile(editor, v.samples, v.force); })};
}

Command declareLeague(CLI::App& app, CommandValues& v) {
  // The options write straight into LeagueOptions, so its own initial values are the defaults when
  // an option is left out; the defaults named in the help texts must agree with them.
  LeagueOptions& league = v.league;
  CLI::App* leagueCommand =
      app.add_subcommand("league", "Race every car against every other by racetime's rules and print the standings");
  leagueCommand->add_option("--scale", league.scale, "The race length: short, medium or long (default medium)")
      ->type_name("LENGTH");
  leagueCommand
      ->add_option("--pass-rate", league.passRate,
                   "Race passes per clock tick, from 0.01 to 100000, as racetime's (default 1)")
      ->type_name("N");
  leagueCommand
      ->add_option("--start-time", league.startTime,
                   "The time of day at which every race's clock starts (default 12:00:00)")
      ->type_name("HH:MM:SS");
  leagueCommand->add_flag("--both-ways", league.bothWays, "Race each pair twice, each car once as car 1");
  leagueCommand->add_flag("--record", league.record,
                          "Add the wins and losses to the car file as the races would have (a dead tie adds nothing)");
  leagueCommand->add_flag("--csv", v.csv, "The standings as CSV");
  leagueCommand->add_flag("--json", v.json, "The standings as JSON, with the league's settings");
  return {leagueCommand, done([&v](Editor& editor) {
            // --csv and --json are shared with other commands and land in `v`, so the form is
            // carried over here, after the parse.
            v.league.form = v.form();
            runLeagueCommand(editor, v.league);
          })};
}

// `racetime-cars help [COMMAND]`: the help, as --help prints it.
Command declareHelp(CLI::App& app, CommandValues& v) {
  CLI::App* help = app.add_subcommand("help", "Print the help of racetime-cars, or of COMMAND");
  help->add_option("COMMAND", v.helpCommand, "A command of racetime-cars, such as list");
  return {help, [&app, &v](Editor& editor) {
            // Without COMMAND no name matches and the program's own help is shown. A name that is
            // no command does not get this far: checkCommandLine refuses it.
            const CLI::App* shown = &app;
            // The filter that accepts everything matters: without a filter CLI11 lists the
            // subcommands given on the command line, here just `help`, and not all those declared.
            for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
              if (sub->get_name() == v.helpCommand) shown = sub;
            // Written to the editor's output, so carryOut's flush and its test for a failed write
            // cover this text too.
            editor.out << shown->get_formatter()->make_help(shown, commandName(*shown), CLI::AppFormatMode::Normal);
            return kExitDone;
          }};
}

// The program's own flags, then every subcommand in the order the help lists
// them.
std::vector<Command> declareCommands(CLI::App& app, CommandValues& v) {
  const std::shared_ptr<HelpFormatter> formatter = setUpCommandLine(app);
  // The usage lines of these two are written by hand because they show a choice, one of two forms,
  // which the declared options do not express.
  formatter->setUsage("racetime-cars add", "racetime-cars add NAME --trans CODE (--times LIST | --road-test LIST)");
  formatter->setUsage("racetime-cars reset", "racetime-cars reset (N | --all)");
  app.set_version_flag("--version", std::string("racetime-cars ") + RACETIME_VERSION + "\n" + RACETIME_LICENCE_LINE,
                       "Print the version and the licence and exit");
  // Lets the program's flags follow the command, as in `list --file X`: what the subcommand does
  // not know goes up to the program. CLI11 copies this setting into a subcommand when it is added,
  // so it must come before the loop below.
  app.fallthrough();
  app.require_subcommand(0, 1);  // "help reset" is help of reset, never two commands
  v.fileFlag =
      app.add_option("--file", v.file, "The car file (default: CARS.REF in the current folder)")->type_name("PATH");
  v.dataDirFlag = app.add_option("--data-dir", v.dataDir,
                                 "The car file CARS.REF of DIR, made when missing, as racetime --data-dir DIR uses it")
                      ->type_name("DIR");
  v.userDataFlag = app.add_flag("--user-data", v.userData,
                                std::string("The car file of the user's data folder, as the desktop menu's racetime "
                                            "uses it: ") +
                                    userDataFolderWords());
  std::vector<Command> commands;
  // A new command needs its declare function in this list; help and carryOut then find it through
  // `app` and the returned vector.
  for (Command (*declare)(CLI::App&, CommandValues&) :
       {declareList, declareShow, declareAdd, declareSet, declareRemove, declareReset, declareExport, declareImport,
        declareCheck, declareNew, declareLeague, declareHelp})
    commands.push_back(declare(app, v));
  app.footer("Exit status: 0 done, 1 the operation failed or check found problems, 2 a bad command line or value.");
  return commands;
}

// Checking: the parse, which ends the program (the help, the version, a bad
// command line) or lets it go on; then what the parser leaves to the
// program.
std::optional<std::string> checkCommandLine(const CLI::App& app, const CommandValues& v) {
  // Words the parser could not place come first, so that they are reported ahead of any conflict
  // between flags.
  if (std::optional<std::string> mistake = leftOverMistake(app)) return mistake;
  const CLI::App& chosen = chosenCommand(app);
  if (v.csv && v.json) return mistakeMessage(chosen, "--csv and --json: give one of the two");
  // Counts the options as given, not their values, because `file` is never empty by default.
  if (v.fileFlag->count() + v.dataDirFlag->count() + v.userDataFlag->count() > 1)
    return mistakeMessage(app, "--file, --data-dir and --user-data each name the car file: give one of them");
  // Without this, an empty DIR, as from an unset shell variable, would go on to the search for the
  // data folder as if it named one.
  if (v.dataDirFlag->count() > 0 && v.dataDir.empty())
    return mistakeMessage(app, "--data-dir needs a value; it was given an empty one: --data-dir DIR");
  // A later write's sweep could take a car file of such a name for a leftover.
  if (namesHiddenFile(v.file)) return mistakeMessage(app, "--file " + terminalSafe(v.file) + ": " + kHiddenNameRefusal);
  // Every declared command, whether given or not, for checking the word after `help` and for
  // suggesting a near one.
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  if (!v.helpCommand.empty() && std::find(names.begin(), names.end(), v.helpCommand) == names.end()) {
    // May come back empty; the suggestion is then left out.
    const std::vector<std::string> nearest = nearestNames(v.helpCommand, names);
    return mistakeMessage(chosen, "there is no command " + terminalSafe(v.helpCommand) +
                                      (nearest.empty() ? "" : " (did you mean " + nearest.front() + "?)"));
  }
  return std::nullopt;
}

// Gives the status to end with, or nothing when the command should run. Help and version go to
// standard output with status 0, a mistake to standard error with status 2. CLI11's help and
// version exceptions derive from ParseError, so their handlers must stand before its own, or a
// plain --help would be reported as a mistake.
std::optional<int> parseCommands(CLI::App& app, const CommandValues& v, int argc, char** argv) {
  std::optional<std::string> mistake;
  try {
    app.parse(argc, argv);
    // Reached when the parse did not throw, so --help together with flags that conflict still
    // prints the help.
    mistake = checkCommandLine(app, v);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes this on to the subcommand given, so `list --help` prints the help of list.
    std::cout << app.help();
    return kExitDone;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    mistake = parseMistake(app, e);
  }
  if (!mistake) return std::nullopt;
  std::cerr << *mistake << "\n";
  return kExitBadCommand;
}

// Carrying out: the chosen command, its failure said on standard error; a
// bad value of the command line also says where the help is.
int carryOut(const CLI::App& app, const std::vector<Command>& commands, CommandValues& v,
             const std::vector<std::string>& words) {
  std::filesystem::path file = pathFromText(v.file);
  // Help reads no car file, so it must neither make one in a data folder nor fail because that
  // folder cannot be used.
  const bool helpAlone = std::any_of(commands.begin(), commands.end(), [](const Command& command) {
    return command.app->parsed() && command.app->get_name() == "help";
  });
  if ((v.dataDirFlag->count() > 0 || v.userData) && !helpAlone) {
    std::string error;
    // At most one of the two is set, as checkCommandLine has refused them together. The path found
    // replaces the default left in `file`.
    const std::optional<std::filesystem::path> inFolder = carFileInDataFolder(v.dataDir, v.userData, error);
    if (!inFolder) {
      std::cerr << "racetime-cars: " << error << "\n";
      return kExitBadCommand;
    }
    file = *inFolder;
  }
  // Filled by position, so the order must follow Editor's members. The descriptor stands for the
  // same output as std::cout, and HOME is passed as null when it is not set.
  Editor editor{file, std::cout,     std::cerr,
                {},   STDOUT_FILENO, missingCarFileHint(file, userDataFolder(), std::getenv("HOME"), words)};
  // Set before completeUnfinishedResult and the command, which both work on this editor.
  editor.files.noteFolder = userStateFolder();
  // The progress line is rewritten in place on standard error, which makes sense on a terminal but
  // not in a log. Standard output does not matter here: `league --csv > file` still shows the
  // progress, and none of it enters the file.
  v.league.progress = ::isatty(STDERR_FILENO) == 1;
  try {
    int status = kExitDone;
    // Before a command reads the car file (help reads none).
    if (chosenCommand(app).get_name() != "help") completeUnfinishedResult(editor);
    // At most one subcommand was parsed, so at most one runs and sets the status.
    for (const Command& command : commands)
      if (command.app->parsed()) status = command.carryOut(editor);
    // Output is buffered, so a failed write, such as on a full disk, may not show until the flush;
    // the stream must be tested after it.
    std::cout.flush();
    if (!std::cout) {
      // A pipe whose reader has gone is no news to the user who closed it.
      if (!outputClosed(editor)) std::cerr << "racetime-cars: cannot write to standard output\n";
      // A reader that has gone changes what is said, not the status: the output did not all
      // arrive, so the result is 1.
      return kExitFailed;
    }
    return status;
  } catch (const CommandFailure& failure) {
    // Puts out what the command had already printed before its error message, so the two appear in
    // order on a terminal.
    std::cout.flush();
    if (failure.message.empty())
      ;  // said nothing: data into a pipe whose reader has gone
    else if (failure.status == kExitBadCommand)
      std::cerr << mistakeMessage(chosenCommand(app), failure.message) << "\n";
    else
      std::cerr << "racetime-cars: " << failure.message << "\n";
    // The status comes from where the failure was raised: 2 for a bad value, shown with the help
    // hint, otherwise as thrown, such as 1 for a failed operation.
    return failure.status;
  } catch (const QuitRequest& quit) {
    return quit.exitStatus;  // a signal to end cut the write short; nothing changed
  } catch (const std::exception& e) {
    // The text of a filesystem error holds file names, so it is cleaned of bytes that could act on
    // the terminal.
    std::cerr << "racetime-cars: " << terminalSafe(e.what()) << "\n";
    return kExitFailed;
  }
}

int runCommand(int argc, char** argv) {
  CLI::App app{
      "racetime-cars: the car editor of racetime. Lists, adds, changes and removes the cars of the car file "
      "CARS.REF, and races them in a league.\nNames are shown and taken in UTF-8 through the PC character set "
      "(code page 437); a control byte is written \\xNN and a backslash \\\\.",
      "racetime-cars"};
  // Declared before `commands`, whose lambdas refer to it and to `app`; both must outlive them.
  CommandValues values;
  const std::vector<Command> commands = declareCommands(app, values);
  if (const std::optional<int> status = parseCommands(app, values, argc, argv)) return *status;
  // The words as typed go along for the hint shown when the car file is missing.
  return carryOut(app, commands, values, commandWords(argc, argv));
}

}  // namespace

// Descriptors 0 to 2 are made safe first; a signal to end (SIGTERM, SIGINT,
// SIGHUP) during a write cuts it short, its hidden file removed, and the
// editor then ends by that signal.
int main(int argc, char** argv) {
  // Must come before any file is opened: a new file takes the lowest free descriptor, so with 2
  // closed the car file could get it and error messages would be written into it.
  openMissingStandardDescriptors();
  // By default a write to a pipe without a reader ends the process by SIGPIPE; carryOut relies on
  // the write failing instead, to end with its own status.
  ignoreBrokenPipes();
  // A named object, so that the values handed to runCommand last until it returns.
  const ProgramArguments arguments(argc, argv);
  const int status = runCommand(arguments.count(), arguments.values());
  // Done after runCommand has returned and its objects are destroyed. The parent process then sees
  // an end by the signal, and `status` is dropped, even if the command had finished its work.
  if (const int signal = endSignal()) endBySignal(signal);
  return status;
}
