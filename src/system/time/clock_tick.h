#pragma once
// The system clock's tick: 65536 periods of the timer chip's 1193180 Hz input,
// about 54.9 ms (18.2 ticks a second). Every figure of the tick comes from here.

#include <cstdint>

#include "system/time/nanos.h"

namespace racetime {

constexpr std::int64_t kTickTimerHz = 1193180;  // the PC timer's 1193181.67 Hz, as the PC's clock tick reckons it
constexpr std::int64_t kTimerPeriodsPerTick = 65536;

// 54'925'493 ns: the tick's length, whole nanoseconds (rounded down).
constexpr Nanos kNanosPerClockTick = kTimerPeriodsPerTick * kNanosPerSecond / kTickTimerHz;

// The tick in seconds, as exact as a double holds it (the pace of race
// passes is reckoned from it); and the step of the timer's reading, which
// counts ticks in single precision: 0.0549254932.
constexpr double kSecondsPerClockTick = static_cast<double>(kTimerPeriodsPerTick) / kTickTimerHz;
constexpr float kTimerReadingStep = static_cast<float>(kSecondsPerClockTick);

// Whole clock ticks since midnight at `timeOfDay` nanoseconds.
std::int64_t clockTicksAt(Nanos timeOfDay);

// The timer's reading at `timeOfDay` nanoseconds since midnight: whole clock
// ticks times 0.0549254932, in single precision.
float timerReadingAt(Nanos timeOfDay);

}  // namespace racetime
