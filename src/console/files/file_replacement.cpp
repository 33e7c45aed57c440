#include "console/files/file_replacement.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/files/file_errors.h"

namespace racetime {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in a path
constexpr int kMaxNameTries = 1000;

std::filesystem::path folderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Gives the file at `from` the name `to` unless a file of that name appeared
// meanwhile (then that file is kept). Returns 0 or the errno.
int placeWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A hard link, unlike a rename, never replaces a file that appeared
  // meanwhile. Where the file system has no hard links, a rename that refuses
  // to replace does the same.
  if (::link(from.c_str(), to.c_str()) == 0 || errno == EEXIST) return 0;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 || errno == EEXIST) return 0;
#else
  // A file system with neither (the browser's, in memory) has the program
  // as its only user: a look first, then the rename.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) return 0;
  if (errno != ENOENT) return errno;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
#endif
  return errno;
}

}  // namespace

std::filesystem::path resolveLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return current;  // not there (yet): opening or creating decides
      throwFileError(errno, current.string());
    }
    if (!S_ISLNK(status.st_mode)) return current;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) throwFileError(errno, current.string());
    target.resize(static_cast<std::size_t>(length));
    const std::filesystem::path next(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throwFileError(ELOOP, path.string());
}

NewFile createFileBeside(unsigned& copiesMade, const std::filesystem::path& target, mode_t mode) {
  const std::filesystem::path folder = target.parent_path();
  const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    NewFile file;
    file.path = folder / (stem + std::to_string(++copiesMade) + ".tmp");
    file.descriptor = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file.descriptor >= 0) return file;
    if (errno != EEXIST) throwFileError(errno, target.string());
  }
  throwFileError(EEXIST, target.string());
}

void discardNewFile(NewFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  if (!file.path.empty()) ::unlink(file.path.c_str());
  file = NewFile{};
}

int syncFolderOf(const FileCalls& calls, const std::filesystem::path& path) {
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int result = calls.syncFile(folder) == 0 || errno == EINVAL ? 0 : errno;
  ::close(folder);
  return result;
}

void createHolding(const FileCalls& calls, unsigned& copiesMade, const std::filesystem::path& target,
                   std::string_view bytes) {
  NewFile file = createFileBeside(copiesMade, target, 0666);
  int failure = writeFully(calls, file.descriptor, bytes.data(), bytes.size(), 0);
  if (failure == 0 && calls.syncFile(file.descriptor) != 0) failure = errno;
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (::close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure == 0) failure = placeWithoutReplacing(file.path, target);
  discardNewFile(file);
  if (failure == 0) failure = syncFolderOf(calls, target);
  if (failure != 0) throwFileError(failure, target.string());
}

}  // namespace racetime
