#include "console/time/pass_pace.h"

#include <algorithm>
#include <limits>

#include "console/console.h"
#include "console/platform.h"

namespace racetime {

PassPace startPassPace(Console& console, Nanos interval) { return {console.platform.now(), interval, 1}; }

void waitForNextPass(Console& console, PassPace& pace) {
  const Nanos interval = std::max<Nanos>(pace.interval, 0);
  const std::int64_t pass = pace.passesRun++;
  Nanos due = std::numeric_limits<Nanos>::max();
  if (interval == 0 || pass <= (due - pace.start) / interval) due = pace.start + pass * interval;
  console.platform.sleepUntil(console.screen, due);
}

}  // namespace racetime
