/*
 * Passes errno values one by one to fileErrorNumber and checks that each gives the error constant
 * its table row names.
 */
#include "console/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/runtime_error.h"

namespace racetime {
namespace {

TEST(FileErrorNumber, MapsTheSystemsErrors) {
  struct Case {
    int errnoValue;
    int errorNumber;
  };
  // Several errno values share one number: EIO, ENOSPC, EDQUOT and EFBIG all give deviceIoError,
  // so the number alone does not tell which of them came.
  const Case cases[] = {
      {EACCES, error::permissionDenied},   {EPERM, error::permissionDenied},
      {EISDIR, error::permissionDenied},   {ENOENT, error::pathNotFound},
      {ENOTDIR, error::pathNotFound},      {ELOOP, error::pathNotFound},
      {ENAMETOOLONG, error::badFileName},  {EROFS, error::diskWriteProtected},
      {EMFILE, error::tooManyFiles},       {ENFILE, error::tooManyFiles},
      {ENXIO, error::diskNotReady},        {ENOMEDIUM, error::diskNotReady},
      {EIO, error::deviceIoError},         {ENOSPC, error::deviceIoError},
      {EDQUOT, error::deviceIoError},      {EFBIG, error::deviceIoError},
      {EUCLEAN, error::diskMediaError},
  };
  for (const Case& c : cases) {
    // The trace names the errno value, as rows that expect the same number would otherwise fail
    // with like messages.
    SCOPED_TRACE(c.errnoValue);
    EXPECT_EQ(fileErrorNumber(c.errnoValue), c.errorNumber);
  }
}

}  // namespace
}  // namespace racetime
