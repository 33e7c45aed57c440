#pragma once
// The desktop platform: an SDL2 window with audio.

#include <memory>
#include <string>

#include "console/platform.h"
#include "platform/gif_recording.h"

namespace racetime {

struct SdlOptions {
  bool fullscreen = false;
  int windowWidth = 0;  // 0 = a size chosen from the desktop
  int windowHeight = 0;
  bool mute = false;
  GifRecordingOptions recording;
};

// Returns null and sets `error` (one line) when no window can be opened.
std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions& options, std::string& error);

}  // namespace racetime
