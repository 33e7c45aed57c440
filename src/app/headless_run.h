#pragma once
// A headless run, as both racetime and racetime-window make it.

#include "app/command_line.h"

namespace racetime {

// Called by main once the command line is taken, with the signals to end
// caught (EndSignalsCaught): the whole run on the headless platform. Returns
// the exit status; when a signal asked the run to end, everything is finished
// first (the car file's write cut short or done, the recording, the tone log
// and the shots written) and the process then ends by that signal, without
// returning.
int runHeadless(RunOptions& options);

}  // namespace racetime
