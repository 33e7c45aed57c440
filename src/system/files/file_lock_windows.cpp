// The lock on Windows: LockFileEx on the whole of a hidden file beside the
// car file, ".racetime-lock-" and its name, made when missing and never
// replaced. Windows replaces no file that is open, so the lock cannot be on
// the file itself as on POSIX systems: the writer's rename would meet its
// own lock. A wait for the lock blocks in the system, in a thread of its
// own, while the caller waits for that thread, the end of its patience or a
// signal to end, whichever comes first; a wait given up leaves that thread
// to let the lock go as soon as it gets it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_lock.h"
#include "system/files/file_paths.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

bool lockWhole(HANDLE file, DWORD flags) {
  OVERLAPPED whole{};
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD, MAXDWORD, &whole);
}

// A file system that keeps no locks: the program goes on as the only writer.
bool locksUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// One blocked wait for the lock, shared by the caller and the thread that
// waits: whichever of the two is done with it last closes the file unless
// the caller took it.
struct LockWait {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool locked = false;
  DWORD error = 0;
  std::atomic<bool> otherDone{false};
  ~LockWait() { ::CloseHandle(done); }
};

enum class WaitEnd { locked, failed, timedOut, signalled };

WaitEnd waitForLock(HANDLE file, std::optional<std::chrono::milliseconds> patience, DWORD& error) {
  auto wait = std::make_shared<LockWait>();
  wait->file = file;
  std::thread([wait] {
    wait->locked = lockWhole(wait->file, 0);
    wait->error = wait->locked ? 0 : ::GetLastError();
    // The caller gave up first: the lock (if it came) goes with the file.
    if (wait->otherDone.exchange(true))
      ::CloseHandle(wait->file);
    else
      ::SetEvent(wait->done);
  }).detach();
  const HANDLE ends[] = {wait->done, endEvent()};
  const DWORD timeout = patience ? static_cast<DWORD>(std::max<std::int64_t>(patience->count(), 0)) : INFINITE;
  const DWORD which = ::WaitForMultipleObjects(2, ends, FALSE, timeout);
  if (which == WAIT_OBJECT_0) {
    error = wait->error;
    return wait->locked ? WaitEnd::locked : WaitEnd::failed;
  }
  // The thread still waits, or has just finished: the file is no longer
  // the caller's either way.
  if (wait->otherDone.exchange(true)) ::CloseHandle(wait->file);
  return which == WAIT_TIMEOUT ? WaitEnd::timedOut : WaitEnd::signalled;
}

}  // namespace

void releaseLock(FileLock& lock) {
  // Closing the file releases its lock.
  if (lock.descriptor >= 0) closeDescriptor(lock.descriptor);
  lock.descriptor = -1;
}

LockOutcome lockFile(const std::filesystem::path& path, FileLock& lock, const std::function<void()>& whenBusy,
                     std::optional<std::chrono::milliseconds> patience, const LockWaiter& waiter) {
  releaseLock(lock);
  const std::string name = path.string();
  // Only the file's attributes before the lock is held: a file another
  // program has open, even for a moment, cannot be replaced on Windows, and
  // the holder may be replacing it now. Links are not followed here (the
  // lock is the path's own).
  const std::filesystem::path target = path;
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return LockOutcome::noFile;

  const std::filesystem::path lockPath = folderOf(target) / (L".racetime-lock-" + target.filename().native());
  const HANDLE file = openShared(lockPath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder where no file can be made: the program goes on as the only
    // writer, as where the file system keeps no locks.
    if (::GetLastError() == ERROR_ACCESS_DENIED || ::GetLastError() == ERROR_WRITE_PROTECT) return LockOutcome::locked;
    failedWithLastError();
    throwFileError(errno, name);
  }
  if (lockWhole(file, LOCKFILE_FAIL_IMMEDIATELY)) {
    lock.descriptor = descriptorOver(file);
    return LockOutcome::locked;
  }
  const DWORD error = ::GetLastError();
  if (locksUnsupported(error)) {
    lock.descriptor = descriptorOver(file);
    return LockOutcome::locked;
  }
  if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
    ::CloseHandle(file);
    errno = errnoOfSystemError(error);
    throwFileError(errno, name);
  }
  if (whenBusy) whenBusy();
  if (const int signal = endSignal()) {
    ::CloseHandle(file);
    throw QuitRequest{128 + signal, false};
  }
  if (waiter) {
    // The program's own wait: the file stays this call's all along.
    lock.descriptor = descriptorOver(file);
    if (lock.descriptor < 0) throwFileError(errno, name);
    if (const int failed = waiter(lock.descriptor)) {
      releaseLock(lock);
      throwFileError(failed, name);
    }
    return LockOutcome::locked;
  }
  DWORD failure = 0;
  switch (waitForLock(file, patience, failure)) {
    case WaitEnd::locked: break;
    case WaitEnd::failed:
      ::CloseHandle(file);
      errno = errnoOfSystemError(failure);
      throwFileError(errno, name);
    case WaitEnd::timedOut: return LockOutcome::timedOut;
    case WaitEnd::signalled: throw QuitRequest{128 + endSignal(), false};
  }
  lock.descriptor = descriptorOver(file);
  return LockOutcome::locked;
}

}  // namespace racetime
