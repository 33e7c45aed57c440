#pragma once
// The command menu on row 22: the program's only point of command.

#include "program/program.h"

namespace racetime {

inline constexpr const char* kMenuLine = "[S]elect car  [M]ore cars  [T]oggle sound  [H]elp  [L]enght  [E]xit     ";

// Prints the menu line and acts on the first key of S, M, T, H, E, L; every
// other key is ignored. Returns the stage that follows: M goes back to the
// car list where it stood.
Stage commandMenu(Program& program);

// Menu key T: sound off, or sound on with three rising tones.
void toggleSound(Program& program);

}  // namespace racetime
