#pragma once
// The paged car list, the two car prompts and the loading of the chosen cars.

#include "program/program.h"

namespace racetime {

inline constexpr const char* kListHeader = "CAR #   AUTOMOBILE                         TRANS         WON   LOST";
inline constexpr const char* kListRule = "-----   --------------------------------   -----------   ---   ----";
inline constexpr const char* kListRowTemplate =
    " ##     \\                              \\   \\         \\   ###   ####";
inline constexpr const char* kNoCarsMessage = "NO CARS IN CARS.REF";
inline constexpr const char* kInPlaceNote =
    "race results are written into CARS.REF in place, because its folder is read-only";

// Said on standard error when a result another run cut short is to be
// completed as the list opens the car file, and another program holds its
// lock.
inline constexpr const char* kWaitingToList =
    "CARS.REF is being changed by another program; the list comes as soon as it is done";

// Clears the frame's inside, prints the header, opens the car file and starts
// the list at record 1. When the folder takes no new file (results are then
// written in place) it says so on standard error, once a run.
Stage listEntry(Program& program);

// Reads and prints records until a page of 16 is full, then calls the menu.
Stage carList(Program& program);

// Goes on after menu key M with the record read before the menu came up.
Stage carListResume(Program& program);

// The prompt for car 1 or car 2 on row 22; re-prompts until the number names
// a car of the list.
Stage carPrompt(Program& program, int carNumber);

// Reads both chosen records into car1 and car2.
Stage loadCars(Program& program);

// The highest number the prompts offer: the records read so far, at most the
// number of cars in the file.
int promptCount(const ProgramState& state);

}  // namespace racetime
