/*
 * Points descriptor 2 at /dev/null for the object's life, with a duplicate of the original in
 * saved_.
 */
#include "system/process/quiet_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace racetime {

QuietStandardError::QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
  const int null = ::open("/dev/null", O_WRONLY);
  if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
}

QuietStandardError::~QuietStandardError() {
  // Without a duplicate nothing was redirected, so nothing is put back.
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace racetime
