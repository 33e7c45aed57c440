#include "stages/car_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "console/keys/keyboard.h"
#include "console/lock_wait.h"
#include "console/text/template.h"
#include "console/text/text_output.h"
#include "model/car_file.h"
#include "stages/frame.h"
#include "system/numbers.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

constexpr float kRowsPerPage = 16;

void printListRow(Program& program) {
  Console& console = program.console;
  const ProgramState& state = program.state;
  Template row;
  setTemplate(row, kListRowTemplate);
  moveCursor(console, static_cast<int>(state.list.line) + 3, 3);
  printText(console, formatNumber(row, state.list.record));
  printText(console, formatText(row, state.list.car.name));
  printText(console, formatText(row, state.list.transText));
  printText(console, formatNumber(row, state.list.car.won));
  printText(console, formatNumber(row, state.list.car.lost));
  endLine(console);
}

}  // namespace

int promptCount(const ProgramState& state) {
  constexpr int kLastRecord = std::numeric_limits<std::int16_t>::max();
  // A list that reached record 32767 goes on at record 1: it has offered them all.
  const int tried = state.highestRecordTried == kLastRecord ? kLastRecord : state.highestRecordTried - 1;
  // The file's own count caps the result. With 16 cars, a full page has tried record 17 and offers
  // 16; choosing car 1 then tries record 18, which without the cap would offer 17.
  return static_cast<int>(std::min<std::int64_t>(tried, state.list.carsInFile));
}

Stage listEntry(Program& program) {
  Console& console = program.console;
  ProgramState& state = program.state;
  clearFrameInside(console);
  printAt(console, 2, 3, kListHeader);
  endLine(console);
  printAt(console, 3, 3, kListRule);
  endLine(console);
  // A result another run cut short is completed first, which may wait for
  // the file's lock.
  CarFileCalls calls;
  calls.whenBusy = [] { sayOnStandardError(kWaitingToList); };
  calls.waitForLock = lockWaiterFor(console, {});
  calls.tell = [](const std::string& line) { sayOnStandardError(line); };
  state.resultWriting = openCarFile(program.files, calls);
  if (state.resultWriting == ResultWriting::inPlace && !state.inPlaceSaid) {
    sayOnStandardError(kInPlaceNote);
    state.inPlaceSaid = true;
  }
  state.list.carsInFile = carRecordCount(program.files);
  state.list.noCars = false;
  state.list.line = 1;
  // carList adds one before it reads, so 0 here makes record 1 the first. highestRecordTried is
  // not reset: it covers the whole run.
  state.list.record = 0;
  return Stage::carList;
}

Stage carList(Program& program) {
  ProgramState& state = program.state;
  // The list counter is a 16-bit number: after record 32767 it starts over.
  state.list.record = state.list.record == std::numeric_limits<std::int16_t>::max()
                          ? std::int16_t{1}
                          : static_cast<std::int16_t>(state.list.record + 1);
  state.highestRecordTried = std::max(state.highestRecordTried, state.list.record);
  const CarRead read = readCar(program.files, state.list.record);
  state.list.car = read.car;
  state.list.carEndOfFile = read.endOfFile;
  // The page is tested after the read, so when the menu comes up the next record is already in
  // state.list.car for carListResume to print.
  if (state.list.line == kRowsPerPage + 1) return Stage::commandMenu;
  return Stage::carListResume;
}

Stage carListResume(Program& program) {
  Console& console = program.console;
  ProgramState& state = program.state;
  if (state.list.carEndOfFile) {
    if (state.list.record == 1) {
      // Not one complete record: say so and let the menu come up, instead of
      // reading the empty file for ever.
      state.list.noCars = true;
      printAt(console, 5, 5, kNoCarsMessage);
      state.list.line = kRowsPerPage + 1;
      return Stage::commandMenu;
    }
    state.list.record = 0;  // back to record 1 on the same page
    return Stage::carList;
  }
  // When the code has no text the pointer is null, and the row repeats the transmission text
  // printed before it.
  if (const char* text = transmissionText(state.list.car.transCode)) state.list.transText = text;
  printListRow(program);
  state.list.line += 1;
  return Stage::carList;
}

Stage carPrompt(Program& program, int carNumber) {
  Console& console = program.console;
  ProgramState& state = program.state;
  printAt(console, 22, 1, std::string(68, ' '));
  endLine(console);
  Template prompt;
  setTemplate(prompt,
              carNumber == 1 ? "SELECT CAR 1            (1_-##)    : " : "SELECT CAR 2            (1_-##)    : ");
  const int count = promptCount(state);
  moveCursor(console, 22, 1);
  printText(console, formatNumber(prompt, count));
  const double chosen = roundHalfEven(inputNumber(console));
  // The range is tested on the double, because casting one that does not fit int16 is undefined. A
  // refused number returns this prompt's own stage, which asks again.
  if (!fitsInt16(chosen) || chosen < 1 || chosen > count) return carNumber == 1 ? Stage::car1Prompt : Stage::car2Prompt;
  if (carNumber == 1) {
    state.car1Number = static_cast<std::int16_t>(chosen);
    return Stage::carList;  // reads one more record and calls the menu again
  }
  state.car2Number = static_cast<std::int16_t>(chosen);
  return Stage::carLoading;
}

Stage loadCars(Program& program) {
  ProgramState& state = program.state;
  // The car file must still be open here; runRace closes it. carPrompt has already held both
  // numbers to the records on offer.
  state.car1 = readCar(program.files, state.car1Number).car;
  state.car2 = readCar(program.files, state.car2Number).car;
  return Stage::raceRoad;
}

}  // namespace racetime
