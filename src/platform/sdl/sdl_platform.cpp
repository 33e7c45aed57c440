#include "platform/sdl/sdl_platform.h"

namespace racetime {

std::unique_ptr<Platform> makeSdlPlatform(const SdlOptions&, std::string& error) {
  error = "the window is not built yet; run with --headless";
  return nullptr;
}

}  // namespace racetime
