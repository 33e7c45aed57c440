#pragma once
// The browser platform: the program on a web page, compiled with Emscripten.
// The screen is drawn on a canvas, keys come from the canvas's key-downs,
// tones go to Web Audio, and the files live in the browser's storage
// (IndexedDB under Emscripten's file system). The program's waits yield to
// the browser through Asyncify: a waiting program runs no code at all.

#include <memory>
#include <string>

#include "console/platform.h"

namespace racetime {

struct WebOptions {
  // The car file the page's buttons download and load, and its record length.
  std::string carFileName;
  int carRecordLength = 0;
};

// Opens the page's storage (blocking until the stored files are there) and
// makes the current folder the one they are kept in.
std::unique_ptr<Platform> makeWebPlatform(const WebOptions& options);

}  // namespace racetime
