// racetime-window: racetime with its window, audio and keyboard (racetime
// hands it every run that is not headless); a headless run works here too.

#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/main_flow.h"
#include "console/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "system/process/broken_pipes.h"
#include "system/process/end_signals.h"
#include "system/process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace racetime;
  openMissingStandardDescriptors();
  ignoreBrokenPipes();
  RunOptions options;
  if (auto status = parseCommandLine(argc, argv, options)) return *status;
  if (options.headless) {
    const EndSignalsCaught caught;
    return runHeadless(options);
  }

  std::string error;
  const WindowOptions& window = options.windowOptions;
  std::unique_ptr<Platform> platform = makeSdlPlatform(
      SdlOptions{window.fullscreen, window.width, window.height, window.mute, options.recording}, error);
  if (!platform) {
    std::cerr << "racetime: " << error << "\n";
    return kExitBadCommandLine;
  }
  return runProgram(*platform, racePassInterval(options), options.noteFolder);
}
