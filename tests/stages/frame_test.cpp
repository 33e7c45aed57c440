// The frame the title leaves for the list: the two boxes and the caption.

#include "stages/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text/screen_text.h"
#include "support/stage_run.h"

namespace racetime {
namespace {

const std::string kCars = carFileBytes(numberedCars(40));

TEST(Frame, FrameCaptionAndNoticeStayAfterTheTitle) {
  const StageRun run = runStages("E", kCars);
  const int menu = run.firstIdleShowing(22, "[S]elect car");
  ASSERT_GT(menu, 0);
  const Screen& s = run.idle(menu);
  EXPECT_EQ(s.at(0, 2), 4);  // outer box, red
  EXPECT_EQ(s.at(629, 163), 4);
  EXPECT_EQ(s.at(630, 163), 0);  // the frame stops at x = 629
  EXPECT_EQ(s.at(6, 5), 12);     // inner box, light red
  EXPECT_EQ(s.at(623, 160), 12);
  EXPECT_EQ(s.at(270, 2), 0);  // the caption's gap
  EXPECT_EQ(s.at(269, 2), 4);
  EXPECT_EQ(s.at(346, 5), 12);
  EXPECT_EQ(readScreenRow(s, 1).substr(34, 9), "Vada Ruru");
  EXPECT_EQ(s.at(7, 8), 0);
}

}  // namespace
}  // namespace racetime
