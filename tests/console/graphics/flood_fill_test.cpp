// The flood fill's walk over a small plane: it stays on the plane, and the
// end of one row does not lead into the start of the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/graphics/flood_fill.h"
#include "support/case_name.h"

namespace racetime {
namespace {

// Rows of '0' (open) and '1' (stop) as a plane, and back.
std::vector<std::uint8_t> planeOf(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> pixels;
  for (const std::string& row : rows)
    for (char c : row) pixels.push_back(static_cast<std::uint8_t>(c - '0'));
  return pixels;
}

struct PlaneCase {
  const char* name;
  std::vector<std::string> rows;
  int seedX, seedY;
  std::vector<std::string> filled;
};

void PrintTo(const PlaneCase& c, std::ostream* out) { *out << c.name; }

class FloodPlaneCases : public testing::TestWithParam<PlaneCase> {};

TEST_P(FloodPlaneCases, FillsTheSeedsRegionOnly) {
  const PlaneCase& c = GetParam();
  std::vector<std::uint8_t> pixels = planeOf(c.rows);
  const int width = static_cast<int>(c.rows[0].size()), height = static_cast<int>(c.rows.size());
  floodPlane({pixels.data(), width, height}, c.seedX, c.seedY, 1);
  EXPECT_EQ(pixels, planeOf(c.filled));
}

const PlaneCase kPlaneCases[] = {
    {"round the end of a wall", {"00100", "00100", "00000"}, 0, 0, {"11111", "11111", "11111"}},
    // Pixel (4, 0) lies just before (0, 1) in memory; they do not touch.
    {"right of a whole wall", {"00100", "00100", "00100"}, 3, 0, {"00111", "00111", "00111"}},
    {"left of a whole wall", {"00100", "00100", "00100"}, 1, 2, {"11100", "11100", "11100"}},
    {"a pocket", {"11111", "10001", "11111", "00000"}, 2, 1, {"11111", "11111", "11111", "00000"}},
    {"a diagonal gap holds", {"010", "100", "000"}, 0, 0, {"110", "100", "000"}},
};

INSTANTIATE_TEST_SUITE_P(Planes, FloodPlaneCases, testing::ValuesIn(kPlaneCases), CaseNamedByName());

}  // namespace
}  // namespace racetime
