#pragma once
// The animated title, shown once at start-up.

#include "program/program.h"

namespace racetime {

// The title line, the count-up to version 3.00 and a notice, with their
// tones and pauses; sets the car scale to Medium. Reads no keys.
void showTitleScreen(Program& program);

// The notice under the version line: the program's own words.
inline constexpr const char* kTitleNotice = "YOUR CARS AND RECORDS LIVE IN CARS.REF";

}  // namespace racetime
