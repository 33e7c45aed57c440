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

}  // namespace racetime
