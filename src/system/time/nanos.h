#pragma once
// Time as the console counts it: whole nanoseconds.

#include <cstdint>

namespace racetime {

// Time in nanoseconds.
using Nanos = std::int64_t;
constexpr Nanos kNanosPerSecond = 1'000'000'000;
constexpr Nanos kNanosPerMilli = 1'000'000;
// The time of day runs from midnight to midnight.
constexpr int kSecondsPerDay = 24 * 3600;
constexpr Nanos kNanosPerDay = kSecondsPerDay * kNanosPerSecond;

}  // namespace racetime
