// The lock on Windows: LockFileEx on the whole file. A wait for it blocks in
// the system, in a thread of its own, while the caller waits for that
// thread, the end of its patience or a signal to end, whichever comes first;
// a wait given up leaves that thread to let the lock go as soon as it gets it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <utility>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_lock.h"
#include "system/files/file_paths.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

bool nothingToOpen(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_ACCESS_DENIED:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH: return true;
    default: return false;
  }
}

bool lockWhole(HANDLE file, DWORD flags) {
  OVERLAPPED whole{};
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD, MAXDWORD, &whole);
}

// A file system that keeps no locks: the program goes on as the only writer.
bool locksUnsupported(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool sameIdentity(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// Whether `held` is the file that `path` names now.
bool stillNamed(const std::filesystem::path& path, HANDLE held) {
  const HANDLE named = openShared(followLinks(path).path, 0, OPEN_EXISTING);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = sameIdentity(named, held);
  ::CloseHandle(named);
  return same;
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

FileLock::FileLock(FileLock&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    releaseLock(*this);
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

FileLock::~FileLock() { releaseLock(*this); }

void releaseLock(FileLock& lock) {
  // Closing the file releases its lock.
  if (lock.descriptor >= 0) closeDescriptor(lock.descriptor);
  lock.descriptor = -1;
}

LockOutcome lockFile(const std::filesystem::path& path, FileLock& lock, const std::function<void()>& whenBusy,
                     std::optional<std::chrono::milliseconds> patience) {
  releaseLock(lock);
  const std::string name = path.string();
  bool toldBusy = false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const std::filesystem::path target = followLinks(path).path;
    const HANDLE file = openShared(target, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
      if (nothingToOpen(::GetLastError())) return LockOutcome::noFile;
      failedWithLastError();
      throwFileError(errno, name);
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {
      ::CloseHandle(file);
      return LockOutcome::noFile;
    }
    if (!lockWhole(file, LOCKFILE_FAIL_IMMEDIATELY)) {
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
      if (!toldBusy && whenBusy) whenBusy();
      toldBusy = true;
      if (const int signal = endSignal()) {
        ::CloseHandle(file);
        throw QuitRequest{128 + signal, false};
      }
      std::optional<std::chrono::milliseconds> left;
      if (patience)
        left = std::max(std::chrono::milliseconds(0),
                        *patience - std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start));
      DWORD failure = 0;
      switch (waitForLock(file, left, failure)) {
        case WaitEnd::locked: break;
        case WaitEnd::failed:
          ::CloseHandle(file);
          errno = errnoOfSystemError(failure);
          throwFileError(errno, name);
        case WaitEnd::timedOut: return LockOutcome::timedOut;
        case WaitEnd::signalled: throw QuitRequest{128 + endSignal(), false};
      }
    }
    // The holder may have put a new file in this one's place meanwhile: that
    // one is the file to lock.
    if (stillNamed(path, file)) {
      lock.descriptor = descriptorOver(file);
      return LockOutcome::locked;
    }
    ::CloseHandle(file);
  }
}

}  // namespace racetime
