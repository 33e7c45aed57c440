/*
 * Checks deriveLadder, which turns a few published times into a time for each rung. The first test
 * reads the published rows from the CSV file and expects the ladders stored in sampleCars(),
 * matched by position, so file and table must keep the same order. The others give it small
 * hand-made lists: one shuffled, and several it must refuse with a std::invalid_argument.
 */
#include "model/ladder_derivation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/sample_cars.h"

namespace racetime {
namespace {

TEST(LadderDerivation, GivesTheSampleCarsLaddersFromTheirPublishedTimes) {
  std::ifstream in(std::string(RACETIME_SOURCE_DIR) + "/data/sample-cars.csv");
  std::string line;
  std::getline(in, line);  // name,year,transmission,t30,t45,t60,t75,t100,source
  const double speeds[] = {30, 45, 60, 75, 100};
  std::size_t row = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cellStream(line);
    // A plain split at commas: a comma inside a cell would shift the columns. An empty cell after
    // the last comma is dropped, but the source column follows t100, so cells[7] still exists when
    // both are empty.
    for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
    std::vector<PublishedTime> published;
    for (int i = 0; i < 5; ++i)
      if (!cells[3 + i].empty()) published.push_back({speeds[i], std::stod(cells[3 + i])});
    // Stops the test before a surplus row could index past the end of the table.
    ASSERT_LT(row, sampleCars().size());
    const SampleCar& sample = sampleCars()[row++];
    SCOPED_TRACE(sample.name);
    const std::array<double, kLadderRungs> rungs = deriveLadder(published);
    // The ladder is worked out in double and stored as float, so it is narrowed before the exact
    // compare.
    for (int k = 0; k < kLadderRungs; ++k) EXPECT_EQ(static_cast<float>(rungs[k]), sample.curve[k]) << k;
  }
  // Also fails when the file could not be opened, as the loop then never runs and row stays 0.
  EXPECT_EQ(row, sampleCars().size());
}

TEST(LadderDerivation, TakesTheTimesInAnyOrder) {
  const std::vector<PublishedTime> sorted = {{30, 2.2}, {60, 5.1}, {100, 12.0}};
  const std::vector<PublishedTime> shuffled = {{100, 12.0}, {30, 2.2}, {60, 5.1}};
  const std::array<double, kLadderRungs> rungs = deriveLadder(sorted);
  EXPECT_EQ(deriveLadder(shuffled), rungs);
  // Rung k stands for 30 + 10 * k mph, so 60 mph is rung 3 and 100 mph rung 7. A published time on
  // a rung must come through exactly.
  EXPECT_EQ(rungs[0], 2.2);
  EXPECT_EQ(rungs[3], 5.1);
  EXPECT_EQ(rungs[7], 12.0);
  for (int k = 1; k < kLadderRungs; ++k) EXPECT_GT(rungs[k], rungs[k - 1]);
}

TEST(LadderDerivation, RefusesTimesItCannotDeriveFrom) {
  struct Case {
    const char* what;
    std::vector<PublishedTime> published;
    const char* message;
  };
  const Case cases[] = {
      {"no times", {}, "needs at least two published times"},
      {"one time", {{60, 5.1}}, "needs at least two published times"},
      {"falling", {{30, 2.2}, {60, 2.0}}, "times must grow with speed"},
      {"equal", {{30, 2.2}, {60, 2.2}}, "times must grow with speed"},
      {"one speed twice", {{60, 5.1}, {60, 5.2}}, "two times for 60 mph"},
      {"zero speed", {{0, 1}, {60, 5.1}}, "a speed must be a positive number of mph"},
      {"zero time", {{30, 0}, {60, 5.1}}, "the time to 30 mph must be a positive number of seconds"},
      {"NaN time", {{30, NAN}, {60, 5.1}}, "the time to 30 mph must be a positive number of seconds"},
      {"infinite speed", {{30, 2}, {INFINITY, 5.1}}, "a speed must be a positive number of mph"},
      {"stops at 50 mph", {{30, 2.2}, {50, 4.0}}, "must reach at least 60 mph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      deriveLadder(c.published);
      // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace racetime
