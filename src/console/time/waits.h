#pragma once
// The program's timed waits: a pause of counts, a display frame, the pace of
// the race's passes.

#include <cstdint>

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

// The pace of the race's passes: pass n is due n pass intervals after the
// first, so a pass that comes late does not put back the ones after it.
struct PassPace {
  Nanos start = 0;  // when the first pass ran
  Nanos interval = 0;
  std::int64_t passesRun = 1;
};

// The pace of a race whose first pass runs now, a pass every `interval`
// (0: each pass at once).
PassPace startPassPace(Console& console, Nanos interval);

// Waits until the next pass is due (at once when it already is); the screen is
// shown meanwhile. Keys typed stay queued.
void waitForNextPass(Console& console, PassPace& pace);

}  // namespace racetime
