#pragma once
// One writer at a time: the exclusive lock that every program holds while it
// reads a file, changes it and writes it back (racetime's race result, each
// change of the car editor). The lock is taken on the file itself (flock(2)),
// and after it is taken the path is checked to name that same file still:
// a writer that waited while the holder replaced the file finds the new file
// in its place and locks that one. A missing file, or something that is no
// regular file, has no lock to take: the caller's own open says what it is.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace racetime {

// The lock on one file; released when it is destroyed (or the process ends).
struct FileLock {
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // The locked file, open for reading (or writing where it may not be read);
  // -1 when there was no file to lock.
  int descriptor = -1;
};

enum class LockOutcome {
  locked,
  noFile,    // nothing there, or no regular file: nothing to lock
  timedOut,  // another program held the lock for all of the patience given
};

// A program's own way to spend a wait for a lock another program holds:
// returns 0 once the exclusive lock of the open file `descriptor` is taken
// (for instance on a LockOnThread, system/files/lock_on_thread.h, while a
// window lives on), or the system's
// errno when the wait failed; throws QuitRequest to give the wait up.
using LockWaiter = std::function<int(int descriptor)>;

// Takes the exclusive lock of the file that `path` names (symbolic links
// followed). When another program holds it, `whenBusy` is called once and
// the call waits until the lock is free: through `waiter` when one is given,
// else blocked in the system, for as long as that takes or at most `patience`
// (which uses SIGALRM and the real-time interval timer while it waits, so
// only a program that uses neither otherwise may give one). Errors of the
// system other than a missing file are thrown as file errors naming `path`;
// a signal to end while it waits in the system
// (system/process/end_signals.h) ends the wait with QuitRequest.
LockOutcome lockFile(const std::filesystem::path& path, FileLock& lock, const std::function<void()>& whenBusy,
                     std::optional<std::chrono::milliseconds> patience = std::nullopt, const LockWaiter& waiter = {});

// Releases the lock now (as destroying it does).
void releaseLock(FileLock& lock);

}  // namespace racetime
