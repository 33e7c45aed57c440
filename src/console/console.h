#pragma once
// The console: the program's only display, its text grid, cursor and colour,
// and the context every console service works on. One Console per program;
// it owns the screen, the type-ahead queue, the tones and the open files.

#include "console/keys/key_queue.h"
#include "console/screen.h"
#include "console/sound/sound.h"
#include "system/files/record_file.h"
#include "system/time/clock_tick.h"

namespace racetime {

class Platform;

struct Point {
  int x = 0;
  int y = 0;
};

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

}  // namespace racetime
