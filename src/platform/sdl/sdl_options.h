#pragma once
// What the command line asks of the window.

#include "platform/gif_recording.h"
#include "platform/picture_geometry.h"
#include "platform/window_settings.h"

namespace racetime {

struct SdlOptions {
  bool fullscreen = false;
  int windowWidth = 0;  // 0 = a size chosen from the desktop
  int windowHeight = 0;
  bool mute = false;
  GifRecordingOptions recording;
  PictureMode picture = PictureMode::smooth;
  // The size comes from the settings kept, not the command line: one that
  // fits no desktop today gives way to the size chosen from the desktop.
  bool sizeKept = false;
  // Given: filled at the end of the run with what the window's user changed
  // (SdlWindow::changedSettings).
  WindowSettings* changedIn = nullptr;
};

}  // namespace racetime
