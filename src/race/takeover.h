#pragma once
// The takeover: the winner's lead as a share of its distance, shown in the
// takeover box as a percentage and a pie.

#include "console/console.h"

namespace racetime {

// The takeover box's legend, percentage and pie for a won race.
void showTakeover(Console& console, float lead, float winnerPosition);

}  // namespace racetime
