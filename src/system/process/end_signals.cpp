#include "system/process/end_signals.h"

#include <atomic>
#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace racetime {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler noted. A signal handler can reach nothing but objects of
// static storage, and of these only lock-free atomics safely: these two are
// the process's own record of the signals it was sent, kept nowhere else.
std::atomic<int> signalNoted{0};
std::atomic<int> signalsNoted{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void noteEndSignal(int signal) {
  int none = 0;
  signalNoted.compare_exchange_strong(none, signal);
  if (signalsNoted.load() < 2) signalsNoted.fetch_add(1);
}

}  // namespace

struct EndSignalsCaught::Before {
  struct sigaction actions[3] = {};
};

EndSignalsCaught::EndSignalsCaught() : before_(std::make_unique<Before>()) {
  struct sigaction noting {};
  noting.sa_handler = &noteEndSignal;
  // Each of the three waits for the others' handler; no SA_RESTART, so that a
  // blocked open or write returns and its caller can look at what came.
  sigemptyset(&noting.sa_mask);
  for (const int signal : kEndSignals) sigaddset(&noting.sa_mask, signal);
  for (int n = 0; n < 3; ++n) {
    struct sigaction& before = before_->actions[n];
    if (::sigaction(kEndSignals[n], nullptr, &before) != 0) continue;
    if (kEndSignals[n] == SIGHUP && before.sa_handler == SIG_IGN) continue;
    ::sigaction(kEndSignals[n], &noting, nullptr);
  }
}

EndSignalsCaught::~EndSignalsCaught() {
  for (int n = 0; n < 3; ++n) ::sigaction(kEndSignals[n], &before_->actions[n], nullptr);
}

int endSignal() { return signalNoted; }

bool endInsisted() { return signalsNoted >= 2; }

void endBySignal(int signal) {
  struct sigaction fatal {};
  fatal.sa_handler = SIG_DFL;
  sigemptyset(&fatal.sa_mask);
  ::sigaction(signal, &fatal, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Only a signal that cannot end the process gets here.
  ::_exit(128 + signal);
}

}  // namespace racetime
