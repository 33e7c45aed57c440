/*
 * Points descriptor 2 at NUL for the object's life, through the C library's descriptors.
 */
#include <fcntl.h>
#include <io.h>

#include "system/process/quiet_standard_error.h"

namespace racetime {

QuietStandardError::QuietStandardError() : saved_(::_dup(2)) {
  const int null = ::_open("NUL", _O_WRONLY);
  // Redirects only with a duplicate in hand to put back later.
  if (saved_ >= 0 && null >= 0) ::_dup2(null, 2);
  if (null >= 0) ::_close(null);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  ::_dup2(saved_, 2);
  ::_close(saved_);
}

}  // namespace racetime
