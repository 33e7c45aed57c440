#pragma once
// The takeover: the winner's lead as a share of its own distance, shown in the
// race screen's takeover box as a percentage and a pie.

namespace racetime {

struct Console;

// The takeover box's legend, percentage and pie for a won race: `lead` is the
// winner's position less the loser's, `winnerPosition` the winner's (pixels).
// The whole disc is the winner's distance, the yellow slice its lead, growing
// from 12 o'clock counter-clockwise. Text colour 10 is expected.
void showTakeover(Console& console, float lead, float winnerPosition);

}  // namespace racetime
