#pragma once
// The pace of the race's passes: pass n is due n pass intervals after the
// first, so a pass that comes late does not put back the ones after it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "system/time/nanos.h"

namespace racetime {

struct Console;

struct PassPace {
  Nanos start = 0;  // when the first pass ran
  std::int64_t passesRun = 1;
};

// Race passes per clock tick a command line may ask for: from one pass every
// 100 ticks to 100000 a tick.
constexpr double kMinPassRate = 0.01;
constexpr double kMaxPassRate = 100000;

// The time between passes at `passesPerTick` passes a clock tick, a decimal
// number as a user types one ("2", "0.5", "1e3"), to the nearest nanosecond;
// nothing for any other text or a rate outside the range.
std::optional<Nanos> passIntervalFromText(std::string_view passesPerTick);

// The pace of a race whose first pass runs now.
PassPace startPassPace(Console& console);

// Waits until the next pass is due (at once when it already is); the screen is
// shown meanwhile. Keys typed stay queued.
void waitForNextPass(Console& console, PassPace& pace);

}  // namespace racetime
