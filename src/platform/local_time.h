#pragma once
// The time of day on the machine's own clock, for the platforms that run in
// real time.

#include <chrono>

#include "system/time/nanos.h"

namespace racetime {

// Nanoseconds since local midnight of a moment of the system clock.
Nanos localTimeOfDay(std::chrono::system_clock::time_point moment);

}  // namespace racetime
