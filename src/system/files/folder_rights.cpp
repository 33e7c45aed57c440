/*
 * Judges whether a file's folder allows its replacement, from owners and permission bits, and
 * separately whether a file can really be made in a folder, by making one.
 */
#include "system/files/folder_rights.h"

#include <stdlib.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/files/file_paths.h"
#include "system/runtime_error.h"

namespace racetime {

bool canReplaceInFolder(const std::filesystem::path& file) {
  std::filesystem::path target;
  try {
    target = followLinks(file).path;
  } catch (const RuntimeError&) {
    return false;
  }
  const std::filesystem::path folder = folderOf(target);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct stat folderStatus {};
  struct stat fileStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) return false;
  // Without the sticky bit the folder's rights settle it. A target that cannot be looked up, such
  // as one not made yet, has no owner to compare, so it passes as well.
  if ((folderStatus.st_mode & S_ISVTX) == 0 || ::stat(target.c_str(), &fileStatus) != 0) return true;
  const uid_t self = ::geteuid();
  return self == 0 || fileStatus.st_uid == self || folderStatus.st_uid == self;
}

int makeTrialFile(const std::filesystem::path& folder) {
  std::string trial = (folder / ".racetime-write-test-XXXXXX").string();
  const int fd = ::mkstemp(trial.data());
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(trial.c_str());
  return 0;
}

}  // namespace racetime
