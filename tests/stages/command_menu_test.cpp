// The command menu.

#include "stages/command_menu.h"

#include <gtest/gtest.h>

#include "support/stage_run.h"

namespace racetime {
namespace {

const std::string kCars = carFileBytes(numberedCars(40));

// `first` may equal the number of tones, which gives an empty vector, but must not exceed it.
std::vector<ToneLine> tonesFrom(const StageRun& run, std::size_t first) {
  return std::vector<ToneLine>(run.tones.begin() + static_cast<long>(first), run.tones.end());
}

TEST(CommandMenu, LowerCaseAndExtendedKeysDoNothing) {
  const StageRun run = runStages("smthel{F1}{Up}{Enter}E", kCars);
  ASSERT_EQ(run.exitStatus, 0);
  // Screen 0 is taken before the first key, so it is the reference for all later ones.
  for (std::size_t k = 1; k < run.idleScreens.size(); ++k)
    EXPECT_EQ(run.idleScreens[k].pixels, run.idleScreens[0].pixels) << "idle point " << k + 1;
  // Nine ignored keys and the final E make ten waits.
  EXPECT_EQ(run.idleScreens.size(), 10u);
}

TEST(CommandMenu, TTwiceSoundsTheRisingTonesOnTheSecondPressOnly) {
  // This run only exits, so its count covers the tones to skip in the longer run.
  const StageRun quiet = runStages("E", kCars);
  const std::size_t titleTones = quiet.tones.size();
  const StageRun run = runStages("TTE", kCars);
  const std::vector<ToneLine> menuTones = tonesFrom(run, titleTones);
  // The first T turns the sound off silently and the second turns it on again. Tones on both
  // presses would make six.
  ASSERT_EQ(menuTones.size(), 3u);
  EXPECT_EQ(menuTones[0].frequencyHz, 800);
  EXPECT_EQ(menuTones[1].frequencyHz, 900);
  EXPECT_EQ(menuTones[2].frequencyHz, 1000);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(menuTones[i].durationUnits, 32);
  EXPECT_EQ(menuTones[1].startUnit, menuTones[0].startUnit + 32) << "back to back";
  EXPECT_EQ(menuTones[2].startUnit, menuTones[1].startUnit + 32);
  for (const Screen& screen : run.idleScreens)
    EXPECT_EQ(screen.pixels, run.idleScreens.front().pixels) << "nothing shows the setting";
}

TEST(CommandMenu, ExitFromALaterPageLeavesTheFileAsItWas) {
  // Car 1 is chosen but never raced, so no counts change.
  const StageRun run = runStages("MS1{Enter}ME", kCars);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.carFileAfter, kCars);
}

}  // namespace
}  // namespace racetime
