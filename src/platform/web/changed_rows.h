#pragma once
// The band of screen rows a new picture changes: the page redraws only it.
// Plain C++.

#include "platform/presenter.h"

namespace racetime {

// Rows `first` up to `end` (not included).
struct RowBand {
  int first = 0;
  int end = 0;
  bool empty() const { return first == end; }
  int rows() const { return end - first; }
  bool operator==(const RowBand&) const = default;
};

// From the first changed row to the last one, the rows between included;
// empty where none changed.
RowBand changedBand(const ChangedRows& changed);

}  // namespace racetime
