/*
 * Opens, copies, describes and reads files through POSIX descriptors. Failures are passed on as
 * the system gives them, with errno untouched for the caller. The descriptors opened or copied
 * here are closed in programs started later.
 */
#include "system/files/descriptors.h"

#include <stdlib.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace racetime {

int openFile(const std::filesystem::path& path, OpenFor purpose) {
  switch (purpose) {
    case OpenFor::reading: return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    case OpenFor::readingToEnd: return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    case OpenFor::readingAndWriting: return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    case OpenFor::creating: return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  return -1;
}

int closeDescriptor(int descriptor) { return ::close(descriptor); }

// The lowest number allowed is 3, so the copy cannot take the place of a closed standard stream.
int duplicateDescriptor(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3); }

bool describeFile(int descriptor, FileDescription& description) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  description.regular = S_ISREG(status.st_mode);
  description.folder = S_ISDIR(status.st_mode);
  // Any write bit counts, of owner, group or others; it does not tell whether this process may
  // write.
  description.writable = (status.st_mode & 0222) != 0;
  description.size = static_cast<std::int64_t>(status.st_size);
  return true;
}

int openUnnamedFile(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors mean that O_TMPFILE is not supported here; others, such as a refused
  // permission, are returned at once.
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  std::string name = (folder / ".racetime-import-XXXXXX").string();
  // mkostemp writes the chosen name into `name`, which unlink then needs.
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

long readSome(int descriptor, void* bytes, std::size_t count) {
  return static_cast<long>(::read(descriptor, bytes, count));
}

}  // namespace racetime
