#pragma once
// The signals that ask a program to end: SIGTERM, SIGINT and SIGHUP. Once
// caught, they are noted instead of ending the process on the spot, so that a
// headless run or the car editor ends in order: a write of the car file that
// is under way is cut short and its hidden file removed, the outputs (a
// recording, the tone log, a shot) are finished, and then the process ends by
// the same signal, so that its parent sees how it ended.

namespace racetime {

// Called once by a program's main, before it writes anything (a headless run,
// the car editor; the window has SDL's own handling). A SIGHUP that is ignored
// at the start (nohup) stays ignored. Never blocks.
void catchEndSignals();

// The signal that asked the program to end, or 0 when none has (always 0
// without catchEndSignals). Called by the headless platform at every wait and
// by the file writer between its steps, from any thread. Never blocks.
int endSignal();

// Whether a second such signal has come: an output that is blocked (a pipe
// that nobody reads, a device that does not answer) is then given up instead
// of being finished. Never blocks.
bool endInsisted();

// Called by main once the program has ended in order, when endSignal() is not
// 0: the process ends by `signal` with the signal's own effect (a shell says
// 128 + the signal's number). Does not return.
[[noreturn]] void endBySignal(int signal);

}  // namespace racetime
