// The car length each car scale gives.

#include "race/car_scale.h"

#include <gtest/gtest.h>

namespace racetime {
namespace {

TEST(CommandMenu, CarScaleKeysSetTheScale) {
  EXPECT_EQ(carLengthOf(4), 48);
  EXPECT_EQ(carLengthOf(1), 12);
  EXPECT_EQ(carLengthOf(0.5f), 6);
}

}  // namespace
}  // namespace racetime
