#include "platform/web/changed_rows.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/case_name.h"

namespace racetime {
namespace {

struct BandCase {
  const char* name;
  std::vector<std::pair<int, int>> changedPixels;  // (x, y)
  RowBand expected;
};

class ChangedRows : public testing::TestWithParam<BandCase> {};

TEST_P(ChangedRows, SpanTheFirstToTheLastRowThatDiffers) {
  Screen before;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) before.set(x, y, (x + y) % 16);
  Screen after = before;
  for (const auto& [x, y] : GetParam().changedPixels) after.set(x, y, before.at(x, y) + 1);
  EXPECT_EQ(changedRows(before, after), GetParam().expected);
}

const BandCase kCases[] = {
    {"equal screens change no row", {}, {0, 0}},
    {"the first pixel of the screen", {{0, 0}}, {0, 1}},
    {"the last pixel of the screen", {{639, 199}}, {199, 200}},
    {"one pixel in the middle", {{320, 100}}, {100, 101}},
    {"two rows apart, with the rows between", {{5, 120}, {600, 196}}, {120, 197}},
    {"every row", {{0, 0}, {639, 199}}, kAllRows},
};

INSTANTIATE_TEST_SUITE_P(Screens, ChangedRows, testing::ValuesIn(kCases), CaseNamedByName{});

}  // namespace
}  // namespace racetime
