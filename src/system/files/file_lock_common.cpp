// What the lock is the same on every system: its moves and its end.
#include <utility>

#include "system/files/file_lock.h"

namespace racetime {

FileLock::FileLock(FileLock&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    releaseLock(*this);
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

FileLock::~FileLock() { releaseLock(*this); }

}  // namespace racetime
