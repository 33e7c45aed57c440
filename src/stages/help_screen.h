#pragma once
// The help and news screen of menu key H.

#include "program/program.h"

namespace racetime {

// Shows the help and news inside the frame, waits for any key, closes the
// car file and goes on at the restart.
Stage showHelpScreen(Program& program);

}  // namespace racetime
