#include "system/process/process_signals.h"

#include <csignal>

#include <signal.h>

namespace racetime {

namespace {

// raise() may be called from a signal handler.
extern "C" void endOnHangUp(int) { std::raise(SIGTERM); }

}  // namespace

void stopUntilContinued() { ::raise(SIGSTOP); }

void endOnHangUpAsTerminate() {
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;  // nohup keeps it
  struct sigaction hangUp {};
  hangUp.sa_handler = &endOnHangUp;
  sigemptyset(&hangUp.sa_mask);
  ::sigaction(SIGHUP, &hangUp, nullptr);
}

}  // namespace racetime
