#pragma once
// What the command line asks of the window.

#include "platform/gif_recording.h"
#include "platform/picture_geometry.h"

namespace racetime {

struct SdlOptions {
  bool fullscreen = false;
  int windowWidth = 0;  // 0 = a size chosen from the desktop
  int windowHeight = 0;
  bool mute = false;
  GifRecordingOptions recording;
  PictureMode picture = PictureMode::smooth;
};

}  // namespace racetime
