/*
 * Both waits turn a length of time into a deadline counted from the platform's current time.
 */
#include "console/time/waits.h"

#include "console/console.h"
#include "console/platform.h"

namespace racetime {

void pause(Console& console, int counts) {
  if (counts <= 0) return;
  // The cast comes before the product: 3000 counts are 3,000,000,000 ns, more than a 32-bit int
  // holds.
  console.platform.sleepUntil(console.screen,
                              console.platform.now() + static_cast<Nanos>(counts) * kNanosPerPauseCount);
}

void waitFrame(Console& console) {
  console.platform.sleepUntil(console.screen, console.platform.now() + kNanosPerDisplayFrame);
}
}  // namespace racetime
