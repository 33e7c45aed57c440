#pragma once
// The desktop platform: an SDL2 window with audio.

#include <memory>
#include <string>

#include "console/platform.h"
#include "platform/sdl/sdl_options.h"

namespace racetime {

// Returns null and sets `error` (one line) when no window can be opened.
std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions& options, std::string& error);

}  // namespace racetime
