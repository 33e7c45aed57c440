#pragma once
// The system calls that move a file's bytes, as a seam: the defaults are the
// real calls; a test replaces one to make a write, a flush or a rename fail
// part way, a fuzz target keeps the bytes in memory. Each returns what the
// system call returns and sets errno as it does.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace racetime {

struct FileCalls {
  // pread(2): may read fewer bytes than asked; 0 at the end of the file.
  std::function<long(int descriptor, void* bytes, std::size_t count, std::int64_t position)> readAt;
  // pwrite(2): may write fewer bytes than asked.
  std::function<long(int descriptor, const void* bytes, std::size_t count, std::int64_t position)> writeAt;
  // fsync(2), of a file or of a folder.
  std::function<int(int descriptor)> syncFile;
  // rename(2).
  std::function<int(const char* from, const char* to)> renameFile;
  // The file's length in bytes, as fstat(2) gives it; -1 on a failure.
  std::function<std::int64_t(int descriptor)> sizeOf;
};

FileCalls systemFileCalls();

// Writes all `count` bytes at `position`, retrying short writes and EINTR.
// Returns 0, or the errno of the failure (ENOSPC when the device took nothing).
int writeFully(const FileCalls& calls, int descriptor, const void* bytes, std::size_t count, std::int64_t position);

// Reads up to `count` bytes at `position`, stopping early only at the end of
// the file; `got` is how many arrived. Returns 0 or the errno of the failure.
int readFully(const FileCalls& calls, int descriptor, void* bytes, std::size_t count, std::int64_t position,
              std::size_t& got);

}  // namespace racetime
