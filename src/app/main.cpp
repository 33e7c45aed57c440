// racetime: a drag race between two cars of the car file CARS.REF. Headless
// runs are made here; a run with the window is handed to racetime-window.

#include <utility>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/window_program.h"
#include "system/process/broken_pipes.h"
#include "system/process/end_signals.h"
#include "system/process/program_arguments.h"
#include "system/process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace racetime;
  openMissingStandardDescriptors();
  ignoreBrokenPipes();
  const ProgramArguments arguments(argc, argv);
  if (!runsWithoutWindow(arguments.count(), arguments.values())) return runWindowProgram(arguments.values());
  const EndSignalsCaught caught;
  RunOptions options;
  if (auto status = parseCommandLine(arguments.count(), arguments.values(), options)) return *status;
  return runHeadless(options);
}
