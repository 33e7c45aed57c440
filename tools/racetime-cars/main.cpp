// racetime-cars: the car editor that comes with racetime. Adds, changes or
// removes the cars kept in the car file CARS.REF.

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "car_text.h"
#include "commands.h"
#include "system/process/end_signals.h"
#include "system/process/standard_descriptors.h"
#include "system/runtime_error.h"

using namespace racetime;

namespace {

int runCommand(int argc, char** argv) {
  CLI::App app{
      "racetime-cars: the car editor of racetime. Adds, changes or removes the cars kept in the car file "
      "CARS.REF.\nNames are shown and taken in UTF-8 through the PC character set (code page 437); a control "
      "byte is written \\xNN and a backslash \\\\.",
      "racetime-cars"};
  app.set_version_flag("--version", std::string("racetime-cars ") + RACETIME_VERSION + "\n" + RACETIME_LICENCE_LINE);
  app.require_subcommand(1);
  app.fallthrough();
  std::string file = "CARS.REF";
  app.add_option("--file", file, "The car file (default: CARS.REF in the current folder)")->type_name("PATH");

  bool json = false;
  CLI::App* list = app.add_subcommand("list", "One line a car: number, name, transmission, won, lost, 0-60 mph time");
  list->add_flag("--json", json, "Every field of every car as a JSON array");

  std::string number;
  CLI::App* show = app.add_subcommand("show", "Every field of record N, and filler bytes that are not blanks");
  show->add_option("N", number, "The record number, from 1")->required();

  AddOptions add;
  CLI::App* addCommand = app.add_subcommand("add", "Add a car at the end of the file, with no wins or losses");
  addCommand->add_option("NAME", add.name, "The name, at most 25 characters of the PC character set")->required();
  addCommand
      ->add_option("--trans", add.trans,
                   "Transmission code: 1 to 4 the 6- to 3-speed manual, 5 to 7 the 5- to 3-speed automatic")
      ->required()
      ->type_name("CODE");
  CLI::Option* times = addCommand->add_option(
      "--times", add.times, "Seconds to each speed: 30=2.5,40=3.6,... (30 to 100 mph; a rung not given is 0)");
  times->type_name("LIST");
  addCommand
      ->add_option("--road-test", add.roadTest,
                   "Published times from standstill, 0-30=2.2,0-60=5.1,0-100=12.0: the ladder is derived from them "
                   "as the sample cars' is (at least two times, reaching 60 mph or more)")
      ->type_name("LIST")
      ->excludes(times);

  std::vector<std::string> assignments;
  CLI::App* set = app.add_subcommand("set", "Change fields of record N; every other byte stays as it was");
  set->add_option("N", number, "The record number, from 1")->required();
  set->add_option("FIELD=VALUE", assignments,
                  "name=TEXT, trans=CODE (1 to 7), won=N, lost=N, t30 to t100=SECONDS, c9=, c10= (kept values)")
      ->required();

  CLI::App* remove = app.add_subcommand("remove", "Remove record N; the records after it move up one");
  remove->add_option("N", number, "The record number, from 1")->required();

  bool all = false;
  CLI::App* reset = app.add_subcommand("reset", "Set won and lost to 0 for record N or for every car");
  reset->add_option("N", number, "The record number, from 1");
  reset->add_flag("--all", all, "Every car");

  std::string csvFile;
  CLI::App* exportCommand =
      app.add_subcommand("export", "Write the cars as CSV (UTF-8, a header row) to FILE or to standard output");
  exportCommand->add_option("FILE", csvFile, "The CSV file to write (default: standard output)");

  bool replace = false;
  CLI::App* importCommand =
      app.add_subcommand("import", "Add the cars of a CSV file (columns name,trans,won,lost,t30...t100,c9,c10)");
  importCommand->add_option("FILE", csvFile, "The CSV file to read")->required();
  importCommand->add_flag("--replace", replace, "Replace every car of the file by the imported ones");

  app.add_subcommand("check", "Report faults of each record; exit status 1 when any is found");

  bool samples = false;
  bool force = false;
  CLI::App* newCommand = app.add_subcommand("new", "Make an empty car file, or one holding the sample cars");
  newCommand->add_flag("--samples", samples, "Put the sample cars in it");
  newCommand->add_flag("--force", force, "Replace a file that is there already");

  LeagueOptions league;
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

  app.footer("Exit status: 0 done, 1 the operation failed or check found problems, 2 a bad command line or value.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitBadCommand;
  }

  Editor editor{file, std::cout, std::cerr, {}};
  league.progress = ::isatty(STDERR_FILENO) == 1;
  try {
    int status = kExitDone;
    if (list->parsed())
      listCars(editor, json);
    else if (show->parsed())
      showCar(editor, number);
    else if (addCommand->parsed())
      addCar(editor, add);
    else if (set->parsed())
      setFields(editor, number, assignments);
    else if (remove->parsed())
      removeCar(editor, number);
    else if (reset->parsed())
      resetCounts(editor, number, all);
    else if (exportCommand->parsed())
      exportCars(editor, csvFile);
    else if (importCommand->parsed())
      importCars(editor, csvFile, replace);
    else if (newCommand->parsed())
      newCarFile(editor, samples, force);
    else if (leagueCommand->parsed())
      runLeagueCommand(editor, league);
    else
      status = checkCars(editor);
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
