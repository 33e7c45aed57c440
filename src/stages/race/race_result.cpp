/*
 * Carries out a won race: car1Won and car2Won choose the roles, and carWon does the work for both.
 * It types the winner's line, raises the counts in the program state, draws the takeover and then
 * has the car file written, so the screen is complete before the file can cause a wait or a
 * failure. WaitingNotice covers the status rows during a long wait; showNotRecorded uses the same
 * rows if the file has changed.
 */
#include "stages/race/race_result.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/lock_wait.h"
#include "console/text/text_output.h"
#include "console/time/waits.h"
#include "console/tones.h"
#include "model/car_file.h"
#include "stages/race/takeover.h"
#include "system/runtime_error.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

constexpr double kTypingToneHz = 66;
constexpr double kTypingToneTicks = 0.2;

constexpr int kNotRecordedColour = 12;  // light red
constexpr int kReadoutColour = 10;

// Prints two lines on the status window's rows 17 and 18 in light red, each
// row blanked first, and leaves the readouts' colour set.
void showStatusLines(Console& console, const char* const (&lines)[2]) {
  setTextColour(console, kNotRecordedColour);
  for (int line = 0; line < 2; ++line) {
    printAt(console, kNotRecordedRow + line, kStatusColumn, std::string(kStatusWidth, ' '));
    printAt(console, kNotRecordedRow + line, kStatusColumn, lines[line]);
  }
  setTextColour(console, kReadoutColour);
}

// The waiting notice over the status rows, and what it covered, which comes
// back once the wait is over (also when it ends in a failure).
class WaitingNotice {
 public:
  explicit WaitingNotice(Console& console) : console_(console) {}
  ~WaitingNotice() { hide(); }
  WaitingNotice(const WaitingNotice&) = delete;
  WaitingNotice& operator=(const WaitingNotice&) = delete;

  void show() {
    // A second save would take the notice itself for the covered picture.
    if (shown_) return;
    shown_ = true;
    const int firstPixelRow = (kNotRecordedRow - 1) * kCellSize;
    covered_.assign(console_.screen.row(firstPixelRow), console_.screen.row(firstPixelRow + kPixelRows));
    // Cursor and colour are put back at once, so hide has only pixels to restore.
    const int row = console_.cursorRow;
    const int column = console_.cursorColumn;
    const int colour = console_.textColour;
    showStatusLines(console_, kWaitingNotice);
    console_.cursorRow = row;
    console_.cursorColumn = column;
    console_.textColour = colour;
  }
  void hide() {
    // Makes the destructor's call do nothing after an explicit hide; otherwise the old pixels
    // would be painted over the lines of showNotRecorded.
    if (!shown_) return;
    shown_ = false;
    std::copy(covered_.begin(), covered_.end(), console_.screen.row((kNotRecordedRow - 1) * kCellSize));
  }

 private:
  static constexpr int kPixelRows = 2 * kCellSize;
  Console& console_;
  bool shown_ = false;
  std::vector<std::uint8_t> covered_;
};

// The winner and loser passed in must be the program state's own car1 and car2: the new counts
// have to reach the state, and the address comparison below tells which car won.
void carWon(Program& program, CarRecord& winner, CarRecord& loser, const RaceFinish& finish) {
  Console& console = program.console;
  typeOut(program, kWinnerRow, kWinnerBaseColumn, winner.name + " WON");
  winner.won += 1;
  loser.lost += 1;
  showTakeover(console, finish.lead, finish.winnerPosition);
  const ProgramState& state = program.state;
  // Built once the counts are raised, so it holds the new totals; car 1 comes first whoever won.
  const RaceResult result{state.car1Number, state.car1, state.car2Number, state.car2, &winner == &state.car1};
  WaitingNotice notice(console);
  bool waiting = false;
  CarFileCalls calls;
  calls.whenBusy = [] { sayOnStandardError(kWaitingToRecord); };
  calls.tell = [](const std::string& line) { sayOnStandardError(line); };
  if (const LockWaiter waiter = lockWaiterFor(console, [&notice] { notice.show(); }))
    calls.waitForLock = [&waiting, waiter](int descriptor) {
      // Stays true when the waiter throws, which is how the handler below tells a quit during the
      // wait from one at another moment.
      waiting = true;
      const int failure = waiter(descriptor);
      waiting = false;
      return failure;
    };
  ResultRecorded recorded = ResultRecorded::recorded;
  try {
    recorded = writeRaceResult(program.files, result, state.resultWriting, calls);
  } catch (const QuitRequest&) {
    if (waiting) sayOnStandardError(kEndedWhileWaiting);
    throw;
  }
  notice.hide();
  if (recorded == ResultRecorded::carFileChanged) showNotRecorded(console);
}

}  // namespace

void typeOut(Program& program, int row, int baseColumn, std::string_view text) {
  Console& console = program.console;
  // Counts from 1 because the text starts one column after baseColumn: with 45, the first
  // character, at index 0, lands in column 46. An empty text prints nothing.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    moveCursor(console, row, baseColumn + static_cast<int>(i));
    printText(console, text.substr(i - 1, 1));
    if (program.state.soundSwitch == 1) playTone(console, kTypingToneHz, kTypingToneTicks);
    pause(console, kTypingPauseCounts);
  }
}

void showNotRecorded(Console& console) {
  sayOnStandardError(std::string(kNotRecorded[0]) + " " + kNotRecorded[1]);
  showStatusLines(console, kNotRecorded);
}

void car1Won(Program& program, const RaceFinish& finish) {
  ProgramState& state = program.state;
  carWon(program, state.car1, state.car2, finish);
}

void car2Won(Program& program, const RaceFinish& finish) {
  ProgramState& state = program.state;
  carWon(program, state.car2, state.car1, finish);
}

}  // namespace racetime
