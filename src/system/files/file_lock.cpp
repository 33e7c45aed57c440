#include "system/files/file_lock.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

// After the patience has run out the alarm comes again at this interval, so a
// first one that came just before the wait began cannot leave it blocked.
constexpr suseconds_t kAlarmRepeatMicros = 20'000;

// Failures that mean the path cannot be opened by its user at all: the
// caller's own open meets the same one and says it in its own words.
bool nothingToOpen(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO: return true;
    default: return false;
  }
}

// The path with its links followed, or nothing when even that fails.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
  try {
    return followLinks(path).path;
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// Opens the file for locking, never blocking (a pipe of that name) and never
// becoming a terminal's. -1 with errno set when it cannot be opened.
int openForLocking(const std::filesystem::path& target) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int descriptor = ::open(target.c_str(), O_RDONLY | kFlags);
  if (descriptor >= 0 || errno != EACCES) return descriptor;
  return ::open(target.c_str(), O_WRONLY | kFlags);  // a file its user may write but not read
}

// Whether `descriptor` is the file that `path` names now.
bool stillNamed(const std::filesystem::path& path, int descriptor) {
  const std::optional<std::filesystem::path> target = linkTarget(path);
  struct stat named {};
  struct stat held {};
  return target && ::stat(target->c_str(), &named) == 0 && ::fstat(descriptor, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// A file system that keeps no locks: the program goes on as the only writer.
bool locksUnsupported(int errnoValue) {
  return errnoValue == ENOSYS || errnoValue == EOPNOTSUPP || errnoValue == EINVAL;
}

// SIGALRM at the end of the patience, then again every 20 ms, for as long as
// it lives: each interrupts the blocked flock(2). Puts back the handler and
// the timer that were there before.
class AlarmAfter {
 public:
  explicit AlarmAfter(std::chrono::milliseconds patience) {
    struct sigaction wake {};
    wake.sa_handler = [](int) {};  // only to interrupt the wait: no SA_RESTART
    sigemptyset(&wake.sa_mask);
    ::sigaction(SIGALRM, &wake, &oldAction_);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(patience).count();
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(micros / 1'000'000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(micros % 1'000'000);
    if (micros <= 0) timer.it_value.tv_usec = 1;
    timer.it_interval.tv_usec = kAlarmRepeatMicros;
    ::setitimer(ITIMER_REAL, &timer, &oldTimer_);
  }
  ~AlarmAfter() {
    ::setitimer(ITIMER_REAL, &oldTimer_, nullptr);
    ::sigaction(SIGALRM, &oldAction_, nullptr);
  }
  AlarmAfter(const AlarmAfter&) = delete;
  AlarmAfter& operator=(const AlarmAfter&) = delete;

 private:
  struct sigaction oldAction_ {};
  itimerval oldTimer_{};
};

}  // namespace

void releaseLock(FileLock& lock) {
  // Closing the only descriptor of the open file releases its lock.
  if (lock.descriptor >= 0) ::close(lock.descriptor);
  lock.descriptor = -1;
}

LockOutcome lockFile(const std::filesystem::path& path, FileLock& lock, const std::function<void()>& whenBusy,
                     std::optional<std::chrono::milliseconds> patience, const LockWaiter& waiter) {
  releaseLock(lock);
  const std::string name = path.string();
  std::optional<AlarmAfter> alarm;
  bool toldBusy = false;
  const auto deadline = std::chrono::steady_clock::now() + patience.value_or(std::chrono::milliseconds(0));
  for (;;) {
    const std::optional<std::filesystem::path> target = linkTarget(path);
    if (!target) return LockOutcome::noFile;
    FileLock held;
    held.descriptor = openForLocking(*target);
    if (held.descriptor < 0) {
      if (nothingToOpen(errno)) return LockOutcome::noFile;
      throwFileError(errno, name);
    }
    struct stat status {};
    if (::fstat(held.descriptor, &status) != 0) throwFileError(errno, name);
    if (!S_ISREG(status.st_mode)) return LockOutcome::noFile;

    if (::flock(held.descriptor, LOCK_EX | LOCK_NB) != 0) {
      if (locksUnsupported(errno)) {
        lock = std::move(held);
        return LockOutcome::locked;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) throwFileError(errno, name);
      if (!toldBusy && whenBusy) whenBusy();
      toldBusy = true;
      if (waiter) {
        if (const int failure = waiter(held.descriptor)) throwFileError(failure, name);
        if (stillNamed(path, held.descriptor)) {
          lock = std::move(held);
          return LockOutcome::locked;
        }
        continue;
      }
      if (patience && !alarm) alarm.emplace(*patience);
      // A signal to end (system/process/end_signals.h) ends the wait too.
      const auto endIfSignalled = [] {
        if (const int signal = endSignal()) throw QuitRequest{128 + signal, false};
      };
      endIfSignalled();
      while (::flock(held.descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) throwFileError(errno, name);
        endIfSignalled();
        if (patience && std::chrono::steady_clock::now() >= deadline) return LockOutcome::timedOut;
      }
    }
    // The holder may have put a new file in this one's place meanwhile: that
    // one is the file to lock.
    if (stillNamed(path, held.descriptor)) {
      lock = std::move(held);
      return LockOutcome::locked;
    }
  }
}

}  // namespace racetime
