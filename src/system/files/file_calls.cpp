/*
 * Fills the table of file calls with thin wrappers over the POSIX functions, leaving short counts
 * and errno for the caller to handle.
 */
#include "system/files/file_calls.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace racetime {

FileCalls systemFileCalls() {
  FileCalls calls;
  calls.readAt = [](int descriptor, void* bytes, std::size_t count, std::int64_t position) {
    // pread takes the position as an argument and leaves the descriptor's own offset where it was,
    // as pwrite does below.
    return static_cast<long>(::pread(descriptor, bytes, count, static_cast<off_t>(position)));
  };
  calls.writeAt = [](int descriptor, const void* bytes, std::size_t count, std::int64_t position) {
    return static_cast<long>(::pwrite(descriptor, bytes, count, static_cast<off_t>(position)));
  };
  calls.syncFile = [](int descriptor) { return ::fsync(descriptor); };
  calls.renameFile = [](const char* from, const char* to) { return std::rename(from, to); };
  calls.sizeOf = [](int descriptor) -> std::int64_t {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
  };
  return calls;
}

}  // namespace racetime
