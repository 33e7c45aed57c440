#pragma once
// The frame: the program's border with its caption, and the clearing of its inside.

#include "program/program.h"

namespace racetime {

// Graphics mode, a cleared screen, the frame and its caption "Vada Ruru"; the
// text colour is left light green. Forgets the first chosen car.
void setUpScreen(Program& program);

// Clears the inside of the frame; the frame and the caption stay.
void clearFrameInside(Console& console);

}  // namespace racetime
