#pragma once
// The console: the program's only display, its text grid, cursor and colour,
// and the context every console service works on. One Console per program;
// it owns the screen, the type-ahead queue, the tones and the open files.

#include <string>
#include <string_view>

#include "console/clock_tick.h"
#include "console/key_queue.h"
#include "console/platform.h"
#include "console/record_file.h"
#include "console/runtime_error.h"
#include "console/screen.h"
#include "console/sound.h"

namespace racetime {

struct Point {
  int x = 0;
  int y = 0;
};

// Display modes: the program runs in the 640 x 200, 16-colour graphics mode;
// it starts in text mode and returns to it at its end.
constexpr int kTextMode = 0;
constexpr int kGraphicsMode = 8;

struct Console {
  explicit Console(Platform& platform);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Platform& platform;
  Screen screen;
  int textColour = 15;
  int fillColour = 15;  // default colour of the area fill
  // Row 1 to 25; column 1 to 80, or 0 on row 24 while a wrap is pending.
  int cursorRow = 1;
  int cursorColumn = 1;
  Point lastPoint{320, 100};
  int startMode = kTextMode;
  int displayMode = kTextMode;
  // The pace of the race: one pass per clock tick unless set otherwise.
  Nanos passInterval = kNanosPerClockTick;
  KeyQueue keys;
  Sound sound;
  RecordFiles files;
};

void setScreenMode(Console& console, int mode);
void clearScreen(Console& console);
// The colour's low four bits: 16 gives 0, 33 gives 1.
void setTextColour(Console& console, int colour);
// Error 5 outside rows 1 to 25 and columns 1 to 80 (the function-key line is
// never shown, so row 25 is always free for text). Drops a pending wrap.
void moveCursor(Console& console, int row, int column);
// Fit rule, then the characters at the cursor, wrapping and scrolling.
void printText(Console& console, std::string_view text);
// The number's plain form, with the fit rule.
void printNumber(Console& console, double number);
void endLine(Console& console);
// moveCursor, then printText: a text at row and column, the line not ended.
void printAt(Console& console, int row, int column, std::string_view text);

// The plain number form: " 80 ", "-5 ", " .5 ", " 1234.56005859375 ".
std::string plainNumberForm(double number);

// A pause of `counts` counts; one count is one millisecond.
void pause(Console& console, int counts);
constexpr int kNanosPerPauseCount = 1'000'000;

// Keeps the screen in view for one display frame (1/60 s): the steps of an
// animation are each seen.
void waitFrame(Console& console);
constexpr Nanos kNanosPerDisplayFrame = 16'666'667;

// The orderly end: queued tones play out (unless `drainTones` is false), files
// close, the display returns to its start mode. The caller then returns to the
// operating system.
void endProgram(Console& console, bool drainTones = true);

// Writes "Error n  at pgm-ctr: p " in bright white on a new line.
void writeRuntimeErrorReport(Console& console, const RuntimeError& error);

}  // namespace racetime
