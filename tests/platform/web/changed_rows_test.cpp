/*
 * Feeds sets of row numbers to changedBand and checks the one band that comes back: it runs from
 * the lowest changed row to one past the highest, and is {0, 0} when nothing changed.
 */
#include "platform/web/changed_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/case_name.h"

namespace racetime {
namespace {

struct BandCase {
  const char* name;
  std::vector<int> changed;
  // The end is exclusive: rows 120 and 196 give {120, 197}.
  RowBand expected;
};

class ChangedBands : public testing::TestWithParam<BandCase> {};

TEST_P(ChangedBands, SpanTheFirstToTheLastChangedRow) {
  ChangedRows changed;
  for (const int row : GetParam().changed) changed.set(row);
  EXPECT_EQ(changedBand(changed), GetParam().expected);
}

const BandCase kCases[] = {
    {"no row changed", {}, {0, 0}},
    {"the first row", {0}, {0, 1}},
    {"the last row", {199}, {199, 200}},
    {"one row in the middle", {100}, {100, 101}},
    {"two rows apart, with the rows between", {120, 196}, {120, 197}},
    {"the first and the last row: every row", {0, 199}, {0, 200}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ChangedBands, testing::ValuesIn(kCases), CaseNamedByName{});

}  // namespace
}  // namespace racetime
