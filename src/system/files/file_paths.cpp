#include "system/files/file_paths.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "system/files/file_errors.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in a path
// The folders where this program's open descriptors appear as links.
constexpr const char* kOwnDescriptorFolders[] = {"/proc/self/fd", "/proc/thread-self/fd"};

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor N that `path` names when it is N in a folder of this
// program's open descriptors (whichever way the folder is reached: /dev/fd,
// /proc/PID/fd); -1 otherwise.
int ownDescriptorNamed(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) return -1;
  for (const char* own : kOwnDescriptorFolders) {
    struct stat ownFolder {};
    if (::stat(own, &ownFolder) == 0 && sameInode(folder, ownFolder)) return std::stoi(name);
  }
  return -1;
}

// Refuses to follow the link `path` where the system's own rule for shared
// folders would: in a folder that everyone may write and whose sticky bit
// keeps users from deleting each other's files, a link is followed only when
// it belongs to the user or to the folder's owner.
void refusePlantedLink(const std::filesystem::path& path, const struct stat& link, const std::filesystem::path& asked) {
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) return;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  if (shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid)
    throwFileRefusal(error::permissionDenied, asked.string(),
                     "a link in a shared folder that belongs to another user: " + path.string());
}

}  // namespace

LinkEnd followLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (const int descriptor = ownDescriptorNamed(current); descriptor >= 0) return {current, descriptor};
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return {current};  // not there (yet): opening or creating decides
      throwFileError(errno, path.string());
    }
    if (!S_ISLNK(status.st_mode)) return {current};
    refusePlantedLink(current, status, path);
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) throwFileError(errno, path.string());
    target.resize(static_cast<std::size_t>(length));
    const std::filesystem::path next(target);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  throwFileError(ELOOP, path.string());
}

std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  std::filesystem::path resolved = path;
  try {
    resolved = followLinks(path).path;
  } catch (const RuntimeError&) {
    // A loop: the path as it is, which can then match nothing but itself.
  }
  std::error_code ignored;
  const std::filesystem::path canonical =
      std::filesystem::weakly_canonical(std::filesystem::absolute(resolved, ignored), ignored);
  return canonical.empty() ? resolved : canonical;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) return sameInode(first, second);
  return resolvedPath(a) == resolvedPath(b);
}

}  // namespace racetime
