#pragma once
// Number helpers shared by every layer: the one rounding rule of the program.

#include <cmath>
#include <cstdint>

namespace racetime {

// Fractions become whole numbers by rounding to the nearest, halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4). std::nearbyint does exactly that under the
// default rounding mode, which the program never changes.
inline double roundHalfEven(double value) { return std::nearbyint(value); }

// Whether a rounded value fits a 16-bit signed whole-number variable.
inline bool fitsInt16(double rounded) { return rounded >= -32768.0 && rounded <= 32767.0; }

// floor(value * numerator / denominator) without overflow in between, for the
// exact conversions between nanoseconds, clock ticks and tone units.
// `denominator` > 0.
inline std::int64_t mulDivFloor(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  __extension__ using Wide = __int128;
  const Wide product = static_cast<Wide>(value) * numerator;
  Wide quotient = product / denominator;
  if (product % denominator != 0 && (product < 0) != (denominator < 0)) --quotient;
  return static_cast<std::int64_t>(quotient);
}

// The same rounded up.
inline std::int64_t mulDivCeil(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return -mulDivFloor(-value, numerator, denominator);
}

}  // namespace racetime
