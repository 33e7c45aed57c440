#pragma once
// The band of screen rows a new picture changes: the page redraws only it.
// Plain C++.

#include "console/screen.h"

namespace racetime {

// Rows `first` up to `end` (not included).
struct RowBand {
  int first = 0;
  int end = 0;
  bool empty() const { return first == end; }
  int rows() const { return end - first; }
  bool operator==(const RowBand&) const = default;
};

constexpr RowBand kAllRows{0, kScreenHeight};

// From the first row where `before` and `after` differ to the last one;
// empty where they are equal.
RowBand changedRows(const Screen& before, const Screen& after);

}  // namespace racetime
