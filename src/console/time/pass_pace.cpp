/*
 * Turns a typed pass rate into an interval, then holds the race to it with deadlines counted from
 * the first pass, not the last wake-up.
 */
#include "console/time/pass_pace.h"

#include <algorithm>
#include <limits>

#include "console/console.h"
#include "console/platform.h"
#include "system/time/clock_tick.h"
#include "system/time/given_time.h"

namespace racetime {

std::optional<Nanos> passIntervalFromText(std::string_view passesPerTick) {
  const std::optional<double> rate = decimalNumber(passesPerTick);
  // Refuses 0 before it can divide below; the negated test would catch a NaN too.
  if (!rate || !(*rate >= kMinPassRate && *rate <= kMaxPassRate)) return std::nullopt;
  return checkedNanos(kSecondsPerClockTick / *rate);
}

PassPace startPassPace(Console& console) { return {console.platform.now(), 1}; }

void waitForNextPass(Console& console, PassPace& pace) {
  const Nanos interval = std::max<Nanos>(console.passInterval, 0);
  const std::int64_t pass = pace.passesRun++;
  Nanos due = std::numeric_limits<Nanos>::max();
  // Dividing first tests that the product fits; a 0 interval skips the division.
  if (interval == 0 || pass <= (due - pace.start) / interval) due = pace.start + pass * interval;
  console.platform.sleepUntil(console.screen, due);
}

}  // namespace racetime
