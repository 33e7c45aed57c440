// racetime-window: racetime with its window, audio and keyboard (racetime
// hands it every run that is not headless); a headless run works here too.

#include <iostream>
#include <memory>
#include <utility>

#include "console/console.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "app/command_line.h"
#include "app/main_flow.h"
#include "console/platform.h"

int main(int argc, char** argv) {
  using namespace racetime;
  RunOptions options;
  if (auto status = parseCommandLine(argc, argv, options)) return *status;

  std::unique_ptr<Platform> platform;
  if (options.headless) {
    options.headlessOptions.recording = options.recording;
    platform = std::make_unique<HeadlessPlatform>(std::move(options.headlessOptions));
  } else {
    std::string error;
    const WindowOptions& window = options.windowOptions;
    platform = makeSdlPlatform(
        SdlOptions{window.fullscreen, window.width, window.height, window.mute, options.recording}, error);
    if (!platform) {
      std::cerr << "racetime: " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  Console console(*platform);
  if (options.passInterval) console.passInterval = *options.passInterval;
  return runProgram(console);
}
