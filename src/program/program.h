#pragma once
// The program: its console, its open files, its state, and the stages it
// passes through. A stage that is entered and never returns is a state: its
// function returns the next stage, and the shell loops until the exit stage.

#include "program/program_state.h"

namespace racetime {

struct Console;
struct RecordFiles;

enum class Stage {
  restart,        // screen set-up, then the list entry
  listEntry,      // clears the frame, opens the car file, starts the list
  carList,        // prints rows until a page is full, then the menu
  carListResume,  // after menu key M, with the record read before the menu
  commandMenu,    // from the printing of its line
  car1Prompt,
  car2Prompt,
  carLoading,  // both chosen records, then the race road
  raceRoad,    // chart, race set-up, race, result, continue prompt
  helpScreen,
  carScalePrompt,
  exitProgram,
};

struct Program {
  Console& console;
  RecordFiles& files;  // the console's (system/files/record_file.h)
  ProgramState state;
};

}  // namespace racetime
