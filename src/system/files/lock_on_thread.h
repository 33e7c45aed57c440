#pragma once
// The exclusive lock of an open file (system/files/file_lock.h) waited for on
// a thread of its own.

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace racetime {

// The exclusive lock of an open file, waited for on a thread of its own, so
// that the thread that wants it goes on (the window repaints and reads its
// events meanwhile). Who uses it: the window's wait for the car file's lock.
class LockOnThread {
 public:
  // Starts the wait for the lock of `descriptor`, which must stay open while
  // this lives; `done` is called on the waiting thread once the lock is taken
  // or the wait has failed. Never blocks.
  LockOnThread(int descriptor, std::function<void()> done);
  // Gives up a wait still under way (the thread's blocked call interrupted)
  // and joins the thread; puts back what the signal that interrupts it did
  // before. Blocks only until the thread has seen that.
  ~LockOnThread();
  LockOnThread(const LockOnThread&) = delete;
  LockOnThread& operator=(const LockOnThread&) = delete;

  // Any time, from the thread that made it: whether the wait is over. Never
  // blocks.
  bool finished() const { return finished_; }
  // Once finished: 0 when the lock is taken, else the system's errno.
  int failure() const { return failure_; }

 private:
  void wait();  // the waiting thread

  int descriptor_;
  std::function<void()> done_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> givenUp_{false};
  std::atomic<int> failure_{0};
  std::mutex mutex_;
  std::condition_variable ended_;
#ifdef _WIN32
  void* waitingThread_ = nullptr;  // the waiting thread, whose blocked call is cancelled
#else
  struct sigaction before_ {};  // the interrupting signal's action before
#endif
  std::thread thread_;
};

}  // namespace racetime
