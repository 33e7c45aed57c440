/*
 * Checks what a program's end leaves behind: the text and colour of a runtime error report, and
 * the clock once queued tones have played out.
 */
#include "app/main_flow.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "console/sound/sound.h"
#include "console/text/text_output.h"
#include "console/tones.h"
#include "support/test_console.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

TEST(ProgramEnd, RuntimeErrorReportIsOneLineInBrightWhite) {
  TestConsole test;
  Console& console = test.console;
  setScreenMode(console, kGraphicsMode);
  moveCursor(console, 5, 10);
  // Any colour but 15 will do here, so that the final check can pass only if the report changes
  // it.
  setTextColour(console, 2);
  writeRuntimeErrorReport(console, {5, 1234});
  EXPECT_EQ(test.row(6).substr(0, 26), "Error 5  at pgm-ctr: 1234 ");
  EXPECT_EQ(console.textColour, 15);
}

TEST(ProgramEnd, EndOfProgramWaitsForTheQueuedTones) {
  TestConsole t;
  // A length of 7 lasts 7 * 32 = 224 units and one of 10 lasts 320.
  playTone(t.console, 400, 7);
  playTone(t.console, 400, 7);
  playTone(t.console, 1500, 10);
  endProgram(t.console);
  // 1 + 224 + 224 + 320: the last tone ends there and the speaker goes off.
  EXPECT_EQ(t.platform.now(), nanosAtUnit(769));
  EXPECT_TRUE(t.console.sound.player.idle());
}

}  // namespace
}  // namespace racetime
