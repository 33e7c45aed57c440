#pragma once
// The console: the program's only display, its text grid, cursor and colour,
// and the context every console service works on. One Console per program;
// it owns the screen, the tones and the open files, and reads the keys typed
// from its platform's type-ahead queue. The tones and the files are declared
// here only: a service that uses them includes their own header
// (console/sound/sound.h, system/files/record_file.h).

#include <memory>

#include "console/screen.h"

namespace racetime {

class Platform;
struct Sound;
struct RecordFiles;

struct Point {
  int x = 0;
  int y = 0;
};

struct Console {
  explicit Console(Platform& platform);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

 private:
  struct Held;  // what sound and files refer to
  std::unique_ptr<Held> held_;

 public:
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
  Sound& sound;
  RecordFiles& files;
};

}  // namespace racetime
