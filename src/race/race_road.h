#pragma once
// The race road: from the two loaded cars to the next restart.

#include "program/program.h"

namespace racetime {

// Closes the car file and runs the race of car1 and car2.
Stage runRace(Program& program);

}  // namespace racetime
