#pragma once
// Signals a program gives itself.

namespace racetime {

// Stops the process until it is continued (SIGSTOP, then SIGCONT from
// outside): a key script's {stop}. Windows has no stopping a process from
// outside that it could wait for: there it waits until a line (or the end)
// comes on standard input.
void stopUntilContinued();

// SDL turns SIGTERM and SIGINT into its quit event, so the window ends in
// order; a hang-up (the terminal closed) is passed on as a SIGTERM to end the
// same way, unless it is ignored (nohup). Windows has no hang-up: nothing.
void endOnHangUpAsTerminate();

}  // namespace racetime
