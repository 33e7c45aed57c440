#pragma once
// The race length prompt: the car scale chosen by S, M or L.

#include "program/program.h"

namespace racetime {

inline constexpr const char* kCarScalePrompt =
    "CAR SCALE   [S]hort  [M]edium   [L]ong                                  ";

// The prompt of menu key L: S, M or L sets the car scale (4, 1 or 0.5), any
// other key is ignored; then the menu starts over.
Stage chooseCarScale(Program& program);

}  // namespace racetime
