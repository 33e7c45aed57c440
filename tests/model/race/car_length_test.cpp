// The car length each car scale gives.

#include "model/race/car_length.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

TEST(CarLength, IsTwelvePixelsTimesTheCarScale) {
  EXPECT_EQ(carLengthOf(4), 48);
  EXPECT_EQ(carLengthOf(1), 12);
  EXPECT_EQ(carLengthOf(0.5f), 6);
}

}  // namespace
}  // namespace racetime
