// The lock waited for on a thread of its own, on Windows: LockFileEx blocks
// on the thread; giving the wait up cancels that blocked call.
#include <cerrno>
#include <chrono>
#include <utility>

#include "system/files/lock_on_thread.h"
#include "system/windows_calls.h"

namespace racetime {

LockOnThread::LockOnThread(int descriptor, std::function<void()> done)
    : descriptor_(descriptor), done_(std::move(done)) {
  thread_ = std::thread(&LockOnThread::wait, this);
}

LockOnThread::~LockOnThread() {
  givenUp_ = true;
  std::unique_lock lock(mutex_);
  // The cancel may come just before the thread blocks, and then cancels
  // nothing: it is made again until the thread has seen the wait given up.
  while (!finished_) {
    if (waitingThread_) ::CancelSynchronousIo(static_cast<HANDLE>(waitingThread_));
    ended_.wait_for(lock, std::chrono::milliseconds(20), [this] { return finished_.load(); });
  }
  lock.unlock();
  thread_.join();
  if (waitingThread_) ::CloseHandle(static_cast<HANDLE>(waitingThread_));
}

void LockOnThread::wait() {
  HANDLE self = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  {
    const std::lock_guard lock(mutex_);
    waitingThread_ = self;
  }
  int failure = 0;
  for (;;) {
    if (givenUp_) {
      failure = EINTR;
      break;
    }
    OVERLAPPED whole{};
    if (::LockFileEx(handleOf(descriptor_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) break;
    if (::GetLastError() != ERROR_OPERATION_ABORTED) {
      failure = errnoOfSystemError(::GetLastError());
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

}  // namespace racetime
