#pragma once
// The car file's lock held by "another program": an open of the file of its
// own, locked, as every writer of the file locks it (flock locks belong to an
// open file, so a second open in the same process counts as another
// program's). Throws when the lock is not free.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace racetime {

struct HeldLock {
  explicit HeldLock(const std::filesystem::path& file) : descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
      throw std::runtime_error("no lock on " + file.string());
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void release() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
  }
  int descriptor;
};

}  // namespace racetime
