/*
 * Divides the tick's length in seconds by the rate read from the text.
 */
#include "system/time/pass_interval.h"

#include "system/time/clock_tick.h"
#include "system/time/given_time.h"

namespace racetime {

std::optional<Nanos> passIntervalFromText(std::string_view passesPerTick) {
  const std::optional<double> rate = decimalNumber(passesPerTick);
  if (!rate || !(*rate >= kMinPassRate && *rate <= kMaxPassRate)) return std::nullopt;
  // At a rate of 2, 0.0549254932 s / 2 gives 27462747 ns.
  return checkedNanos(kSecondsPerClockTick / *rate);
}

}  // namespace racetime
