#pragma once
// A car's ladder of times to 30, 40, ... 100 mph, derived from published
// road-test times (seconds from standstill to some speeds). The sample cars
// are made this way at build time, and the car editor adds cars this way.
//
// Time against speed is a monotone piecewise cubic (PCHIP: Fritsch-Carlson,
// the slopes at inner points the weighted harmonic mean of the neighbouring
// secants, the end slopes the three-point formula kept shape-preserving)
// through (0 mph, 0 s) and the published points, so every published time
// comes back as published. A rung above the highest published speed is 0 (no
// data), except the 70 and 80 mph rungs, which every car needs: they continue
// the parabola through the last three points, which leaves the last published
// point with the cubic's own end slope, and at most 20 mph past it. Derived
// times are rounded to hundredths of a second.

#include <array>
#include <span>

namespace racetime {

constexpr int kLadderRungs = 8;  // 30, 40, ... 100 mph: curve values 1 to 8

struct PublishedTime {
  double speedMph;
  double seconds;  // from standstill
};

// The ladder through `published`, in any order. Throws std::invalid_argument,
// saying what is wrong, for fewer than two times, a speed or time that is not
// a positive number, two times for one speed, times that do not grow with
// speed, a highest speed below 60 mph (the 70 and 80 mph rungs would lie too
// far past the data), or a derived ladder that does not grow.
std::array<double, kLadderRungs> deriveLadder(std::span<const PublishedTime> published);

}  // namespace racetime
