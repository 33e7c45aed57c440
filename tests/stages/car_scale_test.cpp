// The car-scale prompt of menu key L.

#include "stages/car_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stages/command_menu.h"
#include "support/stage_run.h"

namespace racetime {
namespace {

const std::string kCars = carFileBytes(numberedCars(40));

TEST(CarScale, CarScaleThenMoreCarsGoesOnWithTheList) {
  // L opens the prompt, which then waits three times: for s, for Escape and for M. That first M
  // picks the scale, so only the second M reaches the menu and asks for more cars.
  const StageRun run = runStages("Ls{Esc}MME", kCars);
  const std::vector<int> scales = run.idlesShowing(22, kCarScalePrompt);
  EXPECT_EQ(scales.size(), 3u) << "lower case and Escape are ignored";
  const std::vector<int> menus = run.idlesShowing(22, kMenuLine);
  ASSERT_EQ(menus.size(), 3u);
  ASSERT_FALSE(scales.empty());
  EXPECT_EQ(menus[1], scales.back() + 1) << "M chose the scale";
  // A page holds sixteen cars, so one step on from 1 to 16 lists 17 to 32.
  EXPECT_EQ(listedNumbers(run.idle(menus[2])),
            (std::vector<int>{17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
}

}  // namespace
}  // namespace racetime
