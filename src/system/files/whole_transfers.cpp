// writeFully and readFully: the same on every system, over the FileCalls.
#include <cerrno>

#include "system/files/file_calls.h"

namespace racetime {

// Returns 0 or an errno value. If 4 of 10 bytes go out first, the next call sends the other 6 at
// position + 4.
int writeFully(const FileCalls& calls, int descriptor, const void* bytes, std::size_t count, std::int64_t position) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const long written = calls.writeAt(descriptor, next, count, position);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a call that writes nothing would be repeated forever.
    if (written == 0) return ENOSPC;
    next += written;
    count -= static_cast<std::size_t>(written);
    position += written;
  }
  return 0;
}

// Reaching the end of the file is no failure: the result is 0 with `got` below `count`, so callers
// must check both, as completeNote does by cutting its buffer to `got`.
int readFully(const FileCalls& calls, int descriptor, void* bytes, std::size_t count, std::int64_t position,
              std::size_t& got) {
  auto* next = static_cast<unsigned char*>(bytes);
  got = 0;
  while (got < count) {
    const long read = calls.readAt(descriptor, next + got, count - got, position + static_cast<std::int64_t>(got));
    if (read < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return 0;
}

}  // namespace racetime
