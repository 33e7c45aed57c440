#include "race/takeover.h"

#include "console/template.h"

namespace racetime {

// The percentage line alone; the legend and the pie come with the takeover's
// own change.
void showTakeover(Console& console, float lead, float winnerPosition) {
  Template line;
  setTemplate(line, "TAKEOVER  ###.##%");
  moveCursor(console, 18, 46);
  printText(console, formatNumber(line, 100 * lead / winnerPosition));
}

}  // namespace racetime
