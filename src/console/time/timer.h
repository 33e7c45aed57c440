#pragma once
// The time of day in seconds, in whole clock ticks: the race's clock.

#include <cstdint>

#include "system/time/nanos.h"

namespace racetime {

struct Console;

// Whole clock ticks since midnight at `timeOfDay` nanoseconds.
std::int64_t clockTicksAt(Nanos timeOfDay);

// The timer's reading at `timeOfDay` nanoseconds since midnight: whole clock
// ticks times 0.0549254932, in single precision.
float timerReadingAt(Nanos timeOfDay);

// Clock ticks since midnight times 0.0549254932, in single precision. Steps
// once per tick (about 55 ms) and falls back to 0 at midnight.
float readTimer(Console& console);

}  // namespace racetime
