#pragma once
// The program's timed waits: a pause of counts, a display frame.

#include "system/time/nanos.h"

namespace racetime {

struct Console;

// A pause of `counts` counts; one count is one millisecond.
void pause(Console& console, int counts);
constexpr int kNanosPerPauseCount = 1'000'000;

// Keeps the screen in view for one display frame (1/60 s): the steps of an
// animation are each seen.
void waitFrame(Console& console);
constexpr Nanos kNanosPerDisplayFrame = 16'666'667;

}  // namespace racetime
