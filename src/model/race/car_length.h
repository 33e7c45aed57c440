#pragma once
// How long a car is on the 640-pixel track, by the race length's car scale.

namespace racetime {

// The length of one car in pixels: 12 x the car scale (48, 12 or 6).
constexpr float carLengthOf(float carScale) { return 12 * carScale; }

}  // namespace racetime
