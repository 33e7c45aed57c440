/*
 * Goes upwards through the three descriptors, so that the lowest free number, which _open takes,
 * is the closed one.
 */
#include <fcntl.h>
#include <io.h>

#include "system/process/standard_descriptors.h"
#include "system/windows_calls.h"

namespace racetime {

void openMissingStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::_get_osfhandle(descriptor) != -1) continue;
    const int opened = ::_open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened == descriptor) continue;
    // _dup2 returns 0 on success, not the descriptor as POSIX dup2 does.
    if (opened < 0 || ::_dup2(opened, descriptor) != 0) ::ExitProcess(2);
    ::_close(opened);
  }
}

}  // namespace racetime
