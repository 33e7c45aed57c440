#pragma once
// The editor's subcommands. Each reads the car file a piece at a time and,
// when it changes anything, writes the new file beside it, a piece at a
// time, through the all-or-nothing replacement that puts it in place at the
// end: so memory does not grow with the file, and nothing is written unless
// every value of the command line was taken.
// A command that changes the file holds the car file's lock from before it
// reads the file until it has put the new one in place.

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "output_form.h"
#include "system/files/record_file.h"

namespace racetime {

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;      // the operation failed, or check found problems
constexpr int kExitBadCommand = 2;  // a bad command line, a bad value

// How long a command that changes the car file waits for another program
// that is changing it.
constexpr std::chrono::seconds kLockPatience{5};

// Ends a command: the message goes to standard error, the status is returned.
struct CommandFailure {
  int status;
  std::string message;
};

struct Editor {
  std::filesystem::path file;  // the car file
  std::ostream& out;           // data
  std::ostream& err;           // messages
  RecordFiles files;
  // The descriptor behind `out`, when it has one: data that cannot go out
  // there because a pipe's reader has gone ends the command quietly.
  int outDescriptor = -1;
  // What follows "cannot read FILE: no such file" when the car file is
  // missing (missingCarFileHint); empty: how to make one.
  std::string missingHint = {};
};

// Whether a failure of `out` is a pipe whose reader has gone: the command
// then ends with status 1 and says nothing, as command-line filters end.
bool outputClosed(const Editor& editor);

struct AddOptions {
  std::string name;
  std::string trans;
  std::string times;     // "30=2.5,40=3.6,..."
  std::string roadTest;  // "0-30=2.2,0-60=5.1,..."
};

struct LeagueOptions {
  std::string scale = "medium";        // short, medium or long
  std::string passRate = "1";          // race passes per clock tick, as racetime's --pass-rate
  std::string startTime = "12:00:00";  // when every race's clock starts, HH:MM:SS
  bool bothWays = false;
  bool record = false;  // the wins and losses into the car file
  OutputForm form = OutputForm::table;
  bool progress = false;  // a progress line on standard error (a terminal) for a league over a second
  unsigned threads = 0;   // 0: chosen by the league's size
  // Called once the races are run, before anything is written: where a test
  // changes the file under the league.
  std::function<void()> raced;
};

// Called before any command reads the car file: a race result that racetime
// cut short as it wrote it into the file in place (killed, or the machine
// stopped), and kept a note of, is completed from the note, holding the
// file's lock, as racetime itself completes it at its next list.
void completeUnfinishedResult(Editor& editor);

void listCars(Editor& editor, OutputForm form);
// As JSON, the fields as list gives them and the fillers that are not blanks.
void showCar(Editor& editor, const std::string& number, OutputForm form);
void addCar(Editor& editor, const AddOptions& options);
void setFields(Editor& editor, const std::string& number, const std::vector<std::string>& assignments);
void removeCar(Editor& editor, const std::string& number);
void resetCounts(Editor& editor, const std::string& number, bool all);
void exportCars(Editor& editor, const std::string& csvFile);
void importCars(Editor& editor, const std::string& csvFile, bool replace);
// Returns kExitFailed when it found anything.
int checkCars(Editor& editor, OutputForm form);
void newCarFile(Editor& editor, bool samples, bool force);
// Races every car against every other and prints the standings; with
// `record` adds the wins and losses to the car file as the races would have,
// in one replacement of the whole file at the end.
void runLeagueCommand(Editor& editor, const LeagueOptions& options);

}  // namespace racetime
