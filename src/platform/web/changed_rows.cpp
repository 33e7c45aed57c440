/*
 * Scans inward from both ends of the screen; the none() test guarantees that both loops stop.
 */
#include "platform/web/changed_rows.h"

namespace racetime {

RowBand changedBand(const ChangedRows& changed) {
  if (changed.none()) return {};
  int first = 0;
  while (!changed[first]) ++first;
  int end = kScreenHeight;
  while (!changed[end - 1]) --end;
  return {first, end};
}

}  // namespace racetime
