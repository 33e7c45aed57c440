// Text read back from the screen: characters, blanks, and cells that show no
// character.

#include "console/text/screen_text.h"

#include <gtest/gtest.h>

#include "console/graphics/graphics.h"
#include "console/text/text_output.h"
#include "support/test_console.h"

namespace racetime {
namespace {

TEST(ScreenText, ReadsAnUnmatchedCellAsTheMarkGivenAndKeepsATypedQuestionMark) {
  TestConsole test;
  Console& console = test.console;
  printAt(console, 3, 1, "A? B");
  // A slanting line across row 3's columns 6 to 8: cells that match no glyph.
  drawLine(console, 40, 16, 63, 23, 15);
  EXPECT_EQ(readScreenRow(console.screen, 3).substr(0, 10), "A? B ???  ");
  EXPECT_EQ(readScreenRow(console.screen, 3, ' ').substr(0, 10), "A? B      ");
  EXPECT_EQ(readScreenText(console.screen, ' ').substr(2 * 81, 10), "A? B      ");
  EXPECT_EQ(readScreenText(console.screen).substr(2 * 81, 10), "A? B ???  ");
}

}  // namespace
}  // namespace racetime
