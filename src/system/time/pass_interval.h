#pragma once
// The time between race passes, as a command line gives it: a count of
// passes a clock tick.

#include <optional>
#include <string_view>

#include "system/time/nanos.h"

namespace racetime {

// Race passes per clock tick a command line may ask for: from one pass every
// 100 ticks to 100000 a tick.
constexpr double kMinPassRate = 0.01;
constexpr double kMaxPassRate = 100000;

// The time between passes at `passesPerTick` passes a clock tick, a decimal
// number as a user types one ("2", "0.5", "1e3"), to the nearest nanosecond;
// nothing for any other text or a rate outside the range.
std::optional<Nanos> passIntervalFromText(std::string_view passesPerTick);

}  // namespace racetime
