/*
 * Forks a child, sets up its streams, folder, limits and signals between fork and exec, then
 * replaces it with the wanted program, while the parent keeps the pid and a pidfd for it. A
 * checked setup step that fails ends the child with status 125 (its own /dev) or 126, and a failed
 * exec gives 127, so the parent learns of these only through wait(). The child is waited for once,
 * and its end is kept for later calls.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace racetime {

namespace {

// Where the streams wait while they are moved to 0, 1 and 2.
constexpr int kParked = 200;

// In the child: a private mount of a fresh /dev with what programs expect.
bool makeOwnDev() {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Without this, the mounts made here could propagate back to the system's own /dev.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount("tmpfs", "/dev", "tmpfs", 0, "mode=755") != 0) return false;
  const struct {
    const char* target;
    const char* link;
  } links[] = {{"/proc/self/fd", "/dev/fd"},
               {"/proc/self/fd/0", "/dev/stdin"},
               {"/proc/self/fd/1", "/dev/stdout"},
               {"/proc/self/fd/2", "/dev/stderr"}};
  for (const auto& l : links)
    if (::symlink(l.target, l.link) != 0) return false;
  const struct {
    const char* path;
    unsigned minor;
  } devices[] = {{"/dev/null", 3}, {"/dev/zero", 5}, {"/dev/full", 7}, {"/dev/urandom", 9}};
  // The umask cuts the mode given to mknod, so chmod sets 0666 afterwards.
  for (const auto& d : devices)
    if (::mknod(d.path, S_IFCHR | 0666, makedev(1, d.minor)) != 0 || ::chmod(d.path, 0666) != 0) return false;
  return true;
}

[[noreturn]] void startIn(const ChildOptions& options) {
  for (int n = 0; n < 3; ++n) {
    const ChildStream& stream = options.streams[static_cast<std::size_t>(n)];
    if (stream.kind == ChildStream::closed) continue;
    int opened = stream.fd;
    if (stream.kind == ChildStream::file) {
      const char* path = stream.path.empty() ? "/dev/null" : stream.path.c_str();
      opened = n == 0 ? ::open(path, O_RDONLY) : ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (opened < 0 || ::dup2(opened, kParked + n) < 0) ::_exit(126);
  }
  // Moved into place only now, so that no stream is closed by another's dup.
  for (int n = 0; n < 3; ++n) {
    if (options.streams[static_cast<std::size_t>(n)].kind == ChildStream::closed) {
      ::close(n);
    } else if (::dup2(kParked + n, n) < 0) {
      ::_exit(126);
    }
  }
  // Nothing else of the test's reaches the program.
  ::close_range(3, ~0U, 0);
  // Comes after the streams are opened: their paths, /dev/null included, are looked up from the
  // test's own /dev and folder, while a relative binary path is looked up from the new folder.
  if (options.ownDev && !makeOwnDev()) ::_exit(125);
  if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(126);
  const rlimit data{options.dataBytes, options.dataBytes};
  if (options.dataBytes != RLIM_INFINITY && ::setrlimit(RLIMIT_DATA, &data) != 0) ::_exit(126);
  if (options.watchdogSeconds) ::alarm(options.watchdogSeconds);
  // The signal mask survives exec: a SIGALRM left blocked by the test would keep the watchdog from
  // ending the program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // As a shell starts it: a write into a pipe without a reader would end it.
  ::signal(SIGPIPE, SIG_DFL);
  // argv points into these strings, so the vector must be complete before the first pointer is
  // taken.
  std::vector<std::string> words = {options.binary};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) startIn(options);
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  signal(SIGKILL);
  wait();
  if (pidfd_ >= 0) ::close(pidfd_);
}

void ChildProcess::signal(int signal) const {
  // Once the child is reaped, its pid may belong to another process.
  if (!waited_) ::kill(pid_, signal);
}

ChildEnd ChildProcess::wait() {
  if (waited_) return end_;
  int status = 0;
  // A child ended by SIGKILL gives exitStatus -1 and signal 9.
  if (::waitpid(pid_, &status, 0) == pid_) {
    if (WIFEXITED(status)) end_.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end_.signal = WTERMSIG(status);
  }
  waited_ = true;
  return end_;
}

bool ownDevWorks() {
  // Tried in a throwaway child, since unshare would move this process itself into a new mount
  // namespace.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(makeOwnDev() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace racetime
