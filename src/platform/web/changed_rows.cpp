#include "platform/web/changed_rows.h"

#include <cstring>

namespace racetime {

namespace {

bool rowDiffers(const Screen& before, const Screen& after, int y) {
  return std::memcmp(before.row(y), after.row(y), kScreenWidth) != 0;
}

}  // namespace

RowBand changedRows(const Screen& before, const Screen& after) {
  int first = 0;
  while (first < kScreenHeight && !rowDiffers(before, after, first)) ++first;
  if (first == kScreenHeight) return {};
  int end = kScreenHeight;
  while (!rowDiffers(before, after, end - 1)) --end;
  return {first, end};
}

}  // namespace racetime
