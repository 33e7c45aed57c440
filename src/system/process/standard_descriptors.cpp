#include "system/process/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace racetime {

void openMissingStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is the one that is closed: the ones below it
    // are open already.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened == descriptor) continue;
    if (opened < 0 || ::dup2(opened, descriptor) != descriptor) ::_exit(2);
    ::close(opened);
  }
}

}  // namespace racetime
