#pragma once
// Faults in the calls that put the car file on disk, for the tests.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "system/files/file_calls.h"

namespace racetime {

// Makes the process end on the spot, with status 9 and no clean-up, at the
// call number `step` (1 = the first) among writes, flushes and renames.
inline void exitAtFileStep(FileCalls& calls, int step) {
  const FileCalls real = calls;
  const auto count = std::make_shared<int>(0);
  const auto maybeDie = [count, step] {
    if (++*count == step) ::_exit(9);
  };
  calls.writeAt = [=](int fd, const void* bytes, std::size_t size, std::int64_t position) {
    maybeDie();
    return real.writeAt(fd, bytes, size, position);
  };
  calls.syncFile = [=](int fd) {
    maybeDie();
    return real.syncFile(fd);
  };
  calls.renameFile = [=](const char* from, const char* to) {
    maybeDie();
    return real.renameFile(from, to);
  };
}

// Runs `body` in a child process and returns the child's exit status: what
// `body` returns, 1 when it throws, 9 when it ended at a file step; -1 when the
// child did not exit by itself.
inline int exitStatusInChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    try {
      ::_exit(body());
    } catch (...) {
      ::_exit(1);
    }
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace racetime
