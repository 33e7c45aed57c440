#include "system/files/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace racetime {
namespace {

// What a user meets with the car file, and the number the error report shows.
TEST(FileErrorNumber, TheFailuresAUserMeetsHaveTheirNumbers) {
  const struct {
    const char* situation;
    int errnoValue;
    int errorNumber;
  } cases[] = {
      {"a read-only car file", EACCES, 75},
      {"a folder named CARS.REF", EISDIR, 75},
      {"a folder on the way gone", ENOENT, 76},
      {"a read-only file system", EROFS, 70},
      {"a disk removed", ENXIO, 71},
      {"a full disk", ENOSPC, 57},
      {"a full quota", EDQUOT, 57},
      {"a failing disk", EIO, 57},
      {"too many open files", EMFILE, 67},
  };
  for (const auto& c : cases) EXPECT_EQ(fileErrorNumber(c.errnoValue), c.errorNumber) << c.situation;
}

}  // namespace
}  // namespace racetime
