#pragma once
// The signals that ask a program to end: SIGTERM, SIGINT and SIGHUP. While
// they are caught they are noted instead of ending the process on the spot,
// so that a headless run or a write of the car editor ends in order: a write
// of the car file that is under way is cut short and its hidden file removed,
// the outputs (a recording, the tone log, a shot) are finished, and then the
// process ends by the same signal, so that its parent sees how it ended.

#include <memory>

namespace racetime {

// Catches the three signals for as long as it lives, then puts back what was
// there before. Made by main for a whole headless run, and by the car editor
// for each of its writes (outside them a signal ends the editor at once, as
// there is nothing to finish). The window has SDL's own handling. A SIGHUP
// that is ignored (nohup) stays ignored. Never blocks. On Windows the three
// are the console's Ctrl+C (SIGINT), Ctrl+Break (SIGBREAK) and its closing,
// the user's logging off or the machine's shutting down (SIGTERM).
class EndSignalsCaught {
 public:
  EndSignalsCaught();
  ~EndSignalsCaught();
  EndSignalsCaught(const EndSignalsCaught&) = delete;
  EndSignalsCaught& operator=(const EndSignalsCaught&) = delete;

 private:
  // What was there before, as the system keeps it.
  struct Before;
  std::unique_ptr<Before> before_;
};

// The signal that asked the program to end while the signals were caught, or
// 0 when none has. Called by the headless platform at every wait, by the file
// writer between its steps, by the lock's wait, from any thread. Never blocks.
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
