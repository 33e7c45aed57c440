/*
 * Turns each wait into one deadline on the platform's clock; only the pace keeps state between
 * calls.
 */
#include "console/time/waits.h"

#include <algorithm>
#include <limits>

#include "console/console.h"
#include "console/platform.h"

namespace racetime {

void pause(Console& console, int counts) {
  if (counts <= 0) return;
  // Widened before multiplying: 3000 counts already exceed a 32-bit int in nanoseconds.
  console.platform.sleepUntil(console.screen,
                              console.platform.now() + static_cast<Nanos>(counts) * kNanosPerPauseCount);
}

void waitFrame(Console& console) {
  console.platform.sleepUntil(console.screen, console.platform.now() + kNanosPerDisplayFrame);
}

PassPace startPassPace(Console& console, Nanos interval) { return {console.platform.now(), interval, 1}; }

void waitForNextPass(Console& console, PassPace& pace) {
  const Nanos interval = std::max<Nanos>(pace.interval, 0);
  const std::int64_t pass = pace.passesRun++;
  Nanos due = std::numeric_limits<Nanos>::max();
  // With start 100 and interval 20, pass 3 is due at 160; a deadline beyond Nanos stays at its
  // maximum.
  if (interval == 0 || pass <= (due - pace.start) / interval) due = pace.start + pass * interval;
  console.platform.sleepUntil(console.screen, due);
}

}  // namespace racetime
