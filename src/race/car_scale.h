#pragma once
// Race length by car scale: how long a car is on the 640-pixel track.

#include "program/program.h"

namespace racetime {

inline constexpr const char* kCarScalePrompt =
    "CAR SCALE   [S]hort  [M]edium   [L]ong                                  ";

// The prompt of menu key L: S, M or L sets the car scale (4, 1 or 0.5), any
// other key is ignored; then the menu starts over.
Stage chooseCarScale(Program& program);

// The length of one car in pixels: 12 x the car scale (48, 12 or 6).
float carLengthOf(float carScale);

}  // namespace racetime
