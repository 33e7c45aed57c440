// racetime: a drag race between two cars of the car file CARS.REF. Headless
// runs are made here; a run with the window is handed to racetime-window.

#include <utility>

#include "app/command_line.h"
#include "app/main_flow.h"
#include "app/window_program.h"
#include "console/console.h"
#include "platform/headless/headless_platform.h"

int main(int argc, char** argv) {
  using namespace racetime;
  if (!runsWithoutWindow(argc, argv)) return runWindowProgram(argv);
  RunOptions options;
  if (auto status = parseCommandLine(argc, argv, options)) return *status;
  options.headlessOptions.recording = options.recording;
  HeadlessPlatform platform(std::move(options.headlessOptions));
  Console console(platform);
  if (options.passInterval) console.passInterval = *options.passInterval;
  return runProgram(console);
}
