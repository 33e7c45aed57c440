#include "system/files/lock_on_thread.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include <pthread.h>
#include <sys/file.h>

namespace racetime {

#ifdef __EMSCRIPTEN__
// The page has no threads to wait on, and never waits beside its own loop:
// the lock is taken on the spot.
LockOnThread::LockOnThread(int descriptor, std::function<void()> done)
    : descriptor_(descriptor), done_(std::move(done)) {
  failure_ = ::flock(descriptor_, LOCK_EX) == 0 ? 0 : errno;
  finished_ = true;
  if (done_) done_();
}

LockOnThread::~LockOnThread() = default;
#else
namespace {

// The signal that interrupts a LockOnThread's blocked flock(2) when its wait
// is given up: sent to that thread alone, and ignored by default, so that
// one arriving late does nothing.
constexpr int kGiveUpSignal = SIGURG;

extern "C" void interruptOnly(int) {}

}  // namespace

LockOnThread::LockOnThread(int descriptor, std::function<void()> done)
    : descriptor_(descriptor), done_(std::move(done)) {
  struct sigaction interrupt {};
  interrupt.sa_handler = &interruptOnly;  // no SA_RESTART: the flock returns EINTR
  sigemptyset(&interrupt.sa_mask);
  ::sigaction(kGiveUpSignal, &interrupt, &before_);
  thread_ = std::thread(&LockOnThread::wait, this);
}

LockOnThread::~LockOnThread() {
  givenUp_ = true;
  std::unique_lock lock(mutex_);
  // The signal may come just before the thread blocks, and then interrupts
  // nothing: it is sent again until the thread has seen the wait given up.
  while (!finished_) {
    ::pthread_kill(thread_.native_handle(), kGiveUpSignal);
    ended_.wait_for(lock, std::chrono::milliseconds(20), [this] { return finished_.load(); });
  }
  lock.unlock();
  thread_.join();
  ::sigaction(kGiveUpSignal, &before_, nullptr);
}

void LockOnThread::wait() {
  // The program's signals (the signals to end, the window's) go to its other
  // threads; only the signal that gives the wait up comes here.
  sigset_t only;
  sigfillset(&only);
  sigdelset(&only, kGiveUpSignal);
  ::pthread_sigmask(SIG_SETMASK, &only, nullptr);
  int failure = 0;
  for (;;) {
    if (givenUp_) {
      failure = EINTR;
      break;
    }
    if (::flock(descriptor_, LOCK_EX) == 0) break;
    if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  failure_ = failure;
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  ended_.notify_all();
  if (done_) done_();
}
#endif

}  // namespace racetime
