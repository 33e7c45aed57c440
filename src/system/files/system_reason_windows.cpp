// systemReason (system/files/file_errors.h) on Windows: the words the program
// says on Linux for the same failure, where Windows' C library has others
// of its own; a file open in another program (EBUSY here) says so.
#include <cerrno>
#include <cstring>
#include <string>

#include "system/files/file_errors.h"

namespace racetime {

std::string systemReason(int errnoValue) {
  switch (errnoValue) {
    case EBUSY: return "the file is open in another program";
    case ENOENT: return "no such file or directory";
    case EACCES: return "permission denied";
    case EPERM: return "operation not permitted";
    case EROFS: return "read-only file system";
    case EMFILE: return "too many open files";
    case ENFILE: return "too many open files in system";
    case ENXIO: return "no such device or address";
    case ENODEV: return "no such device";
    case ENOSPC: return "no space left on device";
    case EEXIST: return "file exists";
    case ENAMETOOLONG: return "file name too long, or with a character Windows does not allow";
    case ENOTDIR: return "not a directory";
    case EISDIR: return "is a directory";
    case EPIPE: return "broken pipe";
    case EIO: return "input/output error";
    case EINTR: return "interrupted system call";
    case EINVAL: return "invalid argument";
    case ENOSYS: return "function not implemented";
    case EBADF: return "bad file descriptor";
    case EFBIG: return "file too large";
    case ENOMEM: return "cannot allocate memory";
    default: break;
  }
  std::string reason = std::strerror(errnoValue);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

}  // namespace racetime
