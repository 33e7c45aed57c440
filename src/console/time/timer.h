#pragma once
// The time of day in seconds, in whole clock ticks: the race's clock, read
// from the platform's time of day (system/time/clock_tick.h reckons it).

namespace racetime {

struct Console;

// Clock ticks since midnight times 0.0549254932, in single precision. Steps
// once per tick (about 55 ms) and falls back to 0 at midnight.
float readTimer(Console& console);

}  // namespace racetime
