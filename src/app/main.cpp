// racetime: a drag race between two cars of the car file CARS.REF. Headless
// runs are made here; a run with the window is handed to racetime-window.

#include <utility>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/window_program.h"
#include "system/process/broken_pipes.h"
#include "system/process/end_signals.h"
#include "system/process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace racetime;
  openMissingStandardDescriptors();
  ignoreBrokenPipes();
  if (!runsWithoutWindow(argc, argv)) return runWindowProgram(argv);
  const EndSignalsCaught caught;
  RunOptions options;
  if (auto status = parseCommandLine(argc, argv, options)) return *status;
  return runHeadless(options);
}
