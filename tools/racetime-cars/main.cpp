// racetime-cars: the car editor that comes with racetime. Adds, changes or
// removes the cars kept in the car file CARS.REF.

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "car_text.h"
#include "commands.h"
#include "console/process/end_signals.h"
#include "console/process/standard_descriptors.h"
#include "console/runtime_error.h"

using namespace racetime;

namespace {

// What the command line gives, filled in by the parse.
struct CommandValues {
  std::string file = "CARS.REF";
  bool json = false;
  std::string number;
  AddOptions add;
  std::vector<std::string> assignments;
  bool all = false;
  std::string csvFile;
  bool replace = false;
  bool samples = false;
  bool force = false;
  LeagueOptions league;
};

// A subcommand, and what it does once the whole command line is taken.
struct Command {
  CLI::App* app;
  std::function<int(Editor&)> carryOut;
};

// A command that ends with status 0 unless it throws.
template <typename Call>
std::function<int(Editor&)> done(Call call) {
  return [call](Editor& editor) {
    call(editor);
    return kExitDone;
  };
}

// Declaring: each subcommand, its arguments and flags.

Command declareList(CLI::App& app, CommandValues& v) {
  CLI::App* list = app.add_subcommand("list", "One line a car: number, name, transmission, won, lost, 0-60 mph time");
  list->add_flag("--json", v.json, "Every field of every car as a JSON array");
  return {list, done([&v](Editor& editor) { listCars(editor, v.json); })};
}

Command declareShow(CLI::App& app, CommandValues& v) {
  CLI::App* show = app.add_subcommand("show", "Every field of record N, and filler bytes that are not blanks");
  show->add_option("N", v.number, "The record number, from 1")->required();
  return {show, done([&v](Editor& editor) { showCar(editor, v.number); })};
}

Command declareAdd(CLI::App& app, CommandValues& v) {
  CLI::App* add = app.add_subcommand("add", "Add a car at the end of the file, with no wins or losses");
  add->add_option("NAME", v.add.name, "The name, at most 25 characters of the PC character set")->required();
  add->add_option("--trans", v.add.trans,
                  "Transmission code: 1 to 4 the 6- to 3-speed manual, 5 to 7 the 5- to 3-speed automatic")
      ->required()
      ->type_name("CODE");
  CLI::Option* times = add->add_option(
      "--times", v.add.times, "Seconds to each speed: 30=2.5,40=3.6,... (30 to 100 mph; a rung not given is 0)");
  times->type_name("LIST");
  add->add_option("--road-test", v.add.roadTest,
                  "Published times from standstill, 0-30=2.2,0-60=5.1,0-100=12.0: the ladder is derived from them "
                  "as the sample cars' is (at least two times, reaching 60 mph or more)")
      ->type_name("LIST")
      ->excludes(times);
  return {add, done([&v](Editor& editor) { addCar(editor, v.add); })};
}

Command declareSet(CLI::App& app, CommandValues& v) {
  CLI::App* set = app.add_subcommand("set", "Change fields of record N; every other byte stays as it was");
  set->add_option("N", v.number, "The record number, from 1")->required();
  set->add_option("FIELD=VALUE", v.assignments,
                  "name=TEXT, trans=CODE (1 to 7), won=N, lost=N, t30 to t100=SECONDS, c9=, c10= (kept values)")
      ->required();
  return {set, done([&v](Editor& editor) { setFields(editor, v.number, v.assignments); })};
}

Command declareRemove(CLI::App& app, CommandValues& v) {
  CLI::App* remove = app.add_subcommand("remove", "Remove record N; the records after it move up one");
  remove->add_option("N", v.number, "The record number, from 1")->required();
  return {remove, done([&v](Editor& editor) { removeCar(editor, v.number); })};
}

Command declareReset(CLI::App& app, CommandValues& v) {
  CLI::App* reset = app.add_subcommand("reset", "Set won and lost to 0 for record N or for every car");
  reset->add_option("N", v.number, "The record number, from 1");
  reset->add_flag("--all", v.all, "Every car");
  return {reset, done([&v](Editor& editor) { resetCounts(editor, v.number, v.all); })};
}

Command declareExport(CLI::App& app, CommandValues& v) {
  CLI::App* exportCommand =
      app.add_subcommand("export", "Write the cars as CSV (UTF-8, a header row) to FILE or to standard output");
  exportCommand->add_option("FILE", v.csvFile, "The CSV file to write (default: standard output)");
  return {exportCommand, done([&v](Editor& editor) { exportCars(editor, v.csvFile); })};
}

Command declareImport(CLI::App& app, CommandValues& v) {
  CLI::App* importCommand =
      app.add_subcommand("import", "Add the cars of a CSV file (columns name,trans,won,lost,t30...t100,c9,c10)");
  importCommand->add_option("FILE", v.csvFile, "The CSV file to read")->required();
  importCommand->add_flag("--replace", v.replace, "Replace every car of the file by the imported ones");
  return {importCommand, done([&v](Editor& editor) { importCars(editor, v.csvFile, v.replace); })};
}

Command declareCheck(CLI::App& app, CommandValues&) {
  CLI::App* check = app.add_subcommand("check", "Report faults of each record; exit status 1 when any is found");
  return {check, [](Editor& editor) { return checkCars(editor); }};
}

Command declareNew(CLI::App& app, CommandValues& v) {
  CLI::App* newCommand = app.add_subcommand("new", "Make an empty car file, or one holding the sample cars");
  newCommand->add_flag("--samples", v.samples, "Put the sample cars in it");
  newCommand->add_flag("--force", v.force, "Replace a file that is there already");
  return {newCommand, done([&v](Editor& editor) { newCarFile(editor, v.samples, v.force); })};
}

Command declareLeague(CLI::App& app, CommandValues& v) {
  LeagueOptions& league = v.league;
  CLI::App* leagueCommand =
      app.add_subcommand("league", "Race every car against every other by racetime's rules and print the standings");
  leagueCommand->add_option("--scale", league.scale, "The race length: short, medium or long (default medium)")
      ->check(CLI::IsMember({"short", "medium", "long"}))
      ->type_name("LENGTH");
  leagueCommand
      ->add_option("--pass-rate", league.passRate,
                   "Race passes per clock tick, 0.01 to 100000, as racetime's (default 1)")
      ->type_name("N");
  leagueCommand
      ->add_option("--start-time", league.startTime,
                   "The time of day at which every race's clock starts (default 12:00:00)")
      ->type_name("HH:MM:SS");
  leagueCommand->add_flag("--both-ways", league.bothWays, "Race each pair twice, each car once as car 1");
  leagueCommand->add_flag("--record", league.record,
                          "Add the wins and losses to the car file as the races would have (a dead tie adds nothing)");
  CLI::Option* csv = leagueCommand->add_flag("--csv", league.csv, "The standings as CSV");
  leagueCommand->add_flag("--json", league.json, "The standings as JSON")->excludes(csv);
  return {leagueCommand, done([&v](Editor& editor) { runLeagueCommand(editor, v.league); })};
}

// The program's own flags, then every subcommand in the order the help lists
// them.
std::vector<Command> declareCommands(CLI::App& app, CommandValues& v) {
  app.set_version_flag("--version", std::string("racetime-cars ") + RACETIME_VERSION + "\n" + RACETIME_LICENCE_LINE);
  app.require_subcommand(1);
  app.fallthrough();
  app.add_option("--file", v.file, "The car file (default: CARS.REF in the current folder)")->type_name("PATH");
  std::vector<Command> commands;
  for (Command (*declare)(CLI::App&, CommandValues&) :
       {declareList, declareShow, declareAdd, declareSet, declareRemove, declareReset, declareExport, declareImport,
        declareCheck, declareNew, declareLeague})
    commands.push_back(declare(app, v));
  app.footer("Exit status: 0 done, 1 the operation failed or check found problems, 2 a bad command line or value.");
  return commands;
}

// Checking: the parse, which ends the program (the help, the version, a bad
// command line) or lets it go on.
std::optional<int> parseCommands(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitBadCommand;
  }
  return std::nullopt;
}

// Carrying out: the chosen command, its failure said on standard error.
int carryOut(const std::vector<Command>& commands, CommandValues& v) {
  Editor editor{v.file, std::cout, std::cerr, {}};
  v.league.progress = ::isatty(STDERR_FILENO) == 1;
  try {
    int status = kExitDone;
    for (const Command& command : commands)
      if (command.app->parsed()) status = command.carryOut(editor);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "racetime-cars: cannot write to standard output\n";
      return kExitFailed;
    }
    return status;
  } catch (const CommandFailure& failure) {
    std::cout.flush();
    std::cerr << "racetime-cars: " << failure.message << "\n";
    return failure.status;
  } catch (const QuitRequest& quit) {
    return quit.exitStatus;  // a signal to end cut the write short; nothing changed
  } catch (const std::exception& e) {
    std::cerr << "racetime-cars: " << terminalSafe(e.what()) << "\n";
    return kExitFailed;
  }
}

int runCommand(int argc, char** argv) {
  CLI::App app{
      "racetime-cars: the car editor of racetime. Adds, changes or removes the cars kept in the car file "
      "CARS.REF.\nNames are shown and taken in UTF-8 through the PC character set (code page 437); a control "
      "byte is written \\xNN and a backslash \\\\.",
      "racetime-cars"};
  CommandValues values;
  const std::vector<Command> commands = declareCommands(app, values);
  if (const std::optional<int> status = parseCommands(app, argc, argv)) return *status;
  return carryOut(commands, values);
}

}  // namespace

// Descriptors 0 to 2 are made safe first; a signal to end (SIGTERM, SIGINT,
// SIGHUP) during a write cuts it short, its hidden file removed, and the
// editor then ends by that signal.
int main(int argc, char** argv) {
  openMissingStandardDescriptors();
  const int status = runCommand(argc, argv);
  if (const int signal = endSignal()) endBySignal(signal);
  return status;
}
