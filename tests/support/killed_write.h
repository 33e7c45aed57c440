#pragma once
// A write of files killed part way: run in a child process that ends on the
// spot, with no clean-up, at its n-th file call (a write, a flush or a
// rename), as a kill or a power cut would end it.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "console/file_calls.h"

namespace racetime {

// Runs `write`, whose file calls go through `calls`, in a child that dies at
// call number `step`. Returns the child's exit status: 9 killed, 0 the write
// got to its end, 1 it threw; -1 when the child did not exit.
inline int runKilledAtStep(FileCalls& calls, int step, const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int made = 0;
    const FileCalls real = calls;
    const auto maybeDie = [&] {
      if (++made == step) ::_exit(9);
    };
    calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
      maybeDie();
      return real.writeAt(fd, bytes, size, position);
    };
    calls.syncFile = [&](int fd) {
      maybeDie();
      return real.syncFile(fd);
    };
    calls.renameFile = [&](const char* from, const char* to) {
      maybeDie();
      return real.renameFile(from, to);
    };
    try {
      write();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace racetime
