/*
 * Runs the whole program on a headless platform, then lets a caught signal decide how the process
 * ends.
 */
#include "app/headless_run.h"

#include <utility>

#include "app/main_flow.h"
#include "platform/headless/headless_platform.h"
#include "system/process/end_signals.h"

namespace racetime {

int runHeadless(RunOptions& options) {
  int status = 0;
  {
    options.headlessOptions.recording = options.recording;
    HeadlessPlatform platform(std::move(options.headlessOptions));
    status = runProgram(platform, racePassInterval(options), options.noteFolder);
  }
  // Checked outside the block, so the platform is already destroyed when endBySignal ends the
  // process.
  if (const int signal = endSignal()) endBySignal(signal);
  return status;
}

}  // namespace racetime
