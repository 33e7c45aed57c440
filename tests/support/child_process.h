#pragma once
// A built program run as a child process, as a user would from a shell: its
// folder, its arguments, and what each of its descriptors 0 to 2 is (a file,
// an open descriptor of the test, or closed). The test can wait for it, or
// signal it first at a moment of its choosing.

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace racetime {

struct ChildStream {
  enum Kind { file, descriptor, closed };
  Kind kind = file;
  // For `file`: read for 0, written from empty for 1 and 2; empty: /dev/null.
  std::filesystem::path path;
  int fd = -1;  // for `descriptor`
};

struct ChildOptions {
  std::string binary;
  std::vector<std::string> args;
  std::filesystem::path folder;  // the current folder
  std::array<ChildStream, 3> streams;
  // Runs it with a /dev of its own (a tmpfs holding the usual links and
  // devices), so that a program that wrongly replaced /dev/stdout would harm
  // only that. Needs the rights to make a mount namespace (see ownDevWorks).
  bool ownDev = false;
  // The most memory it may take for its data (RLIMIT_DATA), and a watchdog
  // (SIGALRM after that many seconds, 0: none) that ends a run that hangs.
  rlim_t dataBytes = RLIM_INFINITY;
  unsigned watchdogSeconds = 0;
};

struct ChildEnd {
  int exitStatus = -1;  // -1 when it ended by a signal
  int signal = 0;       // the signal that ended it, or 0
};

class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options);
  // Kills (SIGKILL) and waits for a child not yet waited for: a test that
  // failed half way never hangs on it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Readable once the child has ended (for poll).
  int endDescriptor() const { return pidfd_; }
  void signal(int signal) const;
  ChildEnd wait();

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool waited_ = false;
  ChildEnd end_;
};

// Whether this process may run children with a /dev of their own (root, or
// whoever may make mount namespaces).
bool ownDevWorks();

}  // namespace racetime
