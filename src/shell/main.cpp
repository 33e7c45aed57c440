// racetime: a drag race between two cars of the car file CARS.REF.

#include <iostream>
#include <memory>
#include <stdexcept>

#include "console/console.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/command_line.h"
#include "shell/main_flow.h"

// Picks the platform from the options, puts a Console on it and returns runProgram's status. The
// platform is declared before the console, so it is destroyed after it. A platform that cannot be
// made ends the run with the status of a bad command line.
int main(int argc, char** argv) {
  using namespace racetime;
  RunOptions options;
  if (auto status = parseCommandLine(argc, argv, options)) return *status;

  std::unique_ptr<Platform> platform;
  if (options.headless) {
    try {
      platform = std::make_unique<HeadlessPlatform>(options.headlessOptions);
    } catch (const std::runtime_error& e) {
      std::cerr << "racetime: " << e.what() << "\n";
      return kExitBadCommandLine;
    }
  } else {
    std::string error;
    const WindowOptions& window = options.windowOptions;
    platform = makeSdlPlatform(SdlOptions{window.fullscreen, window.width, window.height, window.mute}, error);
    if (!platform) {
      std::cerr << "racetime: " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  Console console(*platform);
  // A rate of 200 gives an interval of 5,000,000; a rate of 0 keeps the console's own.
  if (options.passRate > 0) console.passInterval = static_cast<Nanos>(1e9 / options.passRate);
  return runProgram(console);
}
