// The file writer on POSIX systems (system/files/file_writer.h): the hidden
// file made and removed in its folder held open, its writer's mark, the sweep
// of leftovers, permissions and owners, the folder's flush, and the devices,
// pipes and sockets written directly.
#include "system/files/file_writer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer_parts.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

namespace fs = std::filesystem;

// The folder of a hidden file, held for making and removing the file in it.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The mode of a hidden file while its writer writes it: its writer's alone,
// with the sticky bit, which the system ignores on a file and which no file
// the writer finishes keeps. With the owner it is the mark by which a writer
// tells the leftovers of its kind from any other file of such a name.
constexpr mode_t kHiddenMode = S_ISVTX | S_IRUSR | S_IWUSR;

#ifdef __EMSCRIPTEN__
// The page's files are its own and no sweep runs there (see sweepLeftovers):
// its hidden files carry no mark, and its system, which applies no umask,
// gives a new file the permissions it is made with.
constexpr bool kMarksHiddenFiles = false;
#else
constexpr bool kMarksHiddenFiles = true;
#endif

// The process's umask, read without changing it where the system tells it
// (another thread may be making a file meanwhile).
mode_t currentUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Locks a hidden file just made, for as long as its writer keeps it open.
// False when a sweep of the folder took it first (the sweep removes it):
// the writer then tries another name. A file system without locks leaves it
// unlocked, and its sweeps then remove nothing.
bool lockNewFile(int descriptor) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && status.st_nlink > 0;
}

#ifndef __EMSCRIPTEN__
// Whether `status` is that of a hidden file as its writer keeps it while it
// writes: a regular file of this user's, in the mode no finished file gets.
bool carriesWritersMark(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & 07777) == kHiddenMode && status.st_uid == ::geteuid();
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
#endif

// Removes the hidden files in the folder `folder` (a descriptor) that this
// program's writers left: named as theirs, with their mark, and with their
// locks free, so that the writers have ended without putting them in place or
// removing them. Nothing else is touched: not another user's file, not a
// link, a FIFO, a device or a folder of that name, not a live writer's file.
void sweepLeftovers(int folder) {
#ifdef __EMSCRIPTEN__
  // The page's files are its own, and its system has no locks to tell a
  // writer that is still running.
  (void)folder;
#else
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* listing = ::fdopendir(listed);
  if (!listing) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!isHiddenFileName(entry->d_name)) continue;
    // Looked at before it is opened: an open could block (a FIFO) or do
    // something (a device).
    struct stat named {};
    if (::fstatat(listed, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !carriesWritersMark(named)) continue;
    const int leftover = ::openat(listed, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (leftover < 0) continue;
    struct stat opened {};
    struct stat still {};
    // Still the same file once locked: only then is it the leftover that
    // was found, and not a newer writer's.
    if (::fstat(leftover, &opened) == 0 && sameInode(opened, named) && carriesWritersMark(opened) &&
        ::flock(leftover, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(listed, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(still, opened))
      ::unlinkat(listed, entry->d_name, 0);
    ::close(leftover);
  }
  ::closedir(listing);
#endif
}

// Gives the file at `from` the name `to` unless a file of that name appeared
// meanwhile (then that file is kept). Returns 0 or the errno.
int placeWithoutReplacing(const fs::path& from, const fs::path& to) {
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

// Flushes the folder holding `path`, so that a rename or link in it lasts.
// Returns 0 or the errno; a file system that cannot flush folders (EINVAL)
// counts as flushed.
int syncFolderOf(const FileCalls& calls, const fs::path& path) {
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  const int result = calls.syncFile(folder) == 0 || errno == EINVAL ? 0 : errno;
  ::close(folder);
  return result;
}

int connectTo(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  path.native().copy(address.sun_path, path.native().size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return socket;
  const int failure = errno;
  ::close(socket);
  errno = failure;
  return -1;
}

// Opens a terminal, a pipe, a socket or a device for writing. A pipe's open
// waits for a reader; a signal to end lets it wait on, a second one ends the
// wait. Returns the descriptor, or -1 with errno set.
int openDevice(const fs::path& path, const struct stat& status) {
  for (;;) {
    const int descriptor =
        S_ISSOCK(status.st_mode) ? connectTo(path) : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor >= 0 || errno != EINTR || endInsisted()) return descriptor;
  }
}

}  // namespace

void fillRandomly(unsigned char* bytes, std::size_t count) {
  if (::getentropy(bytes, count) == 0) return;
  // No source of entropy: the clock and the process make names that clash
  // rarely enough, and a clash only costs another try.
  auto mix = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<unsigned long long>(::getpid()) << 40);
  for (std::size_t n = 0; n < count; ++n) {
    mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
    bytes[n] = static_cast<unsigned char>(mix >> 56);
  }
}

void FileWriter::startAt(const fs::path& target) {
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) throwFileError(errno, name_);
    startHidden(target, nullptr);
    return;
  }
  if (S_ISDIR(status.st_mode)) throwFileError(EISDIR, name_);
  if (S_ISREG(status.st_mode)) {
    if (options_.createOnly) {
      startHidden(target, nullptr);  // the file there is kept
      return;
    }
    // Opened as a change in place would open it, so that what the system
    // refuses for the file is refused here too.
    old_ = ::open(target.c_str(), (options_.regularOnly ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (old_ < 0) throwFileError(errno, name_);
    struct stat opened {};
    if (::fstat(old_, &opened) != 0) fail(errno);
    // No write permission at all is a read-only file for every user alike,
    // as the read-only attribute is: the system lets the superuser write it.
    if (!S_ISREG(opened.st_mode) || (opened.st_mode & 0222) == 0) {
      abandon();
      throwFileRefusal(error::permissionDenied, name_,
                       S_ISREG(opened.st_mode) ? "read-only file" : "not a regular file");
    }
    startHidden(target, &opened);
    return;
  }
  if (options_.regularOnly) throwFileRefusal(error::permissionDenied, name_, "not a regular file");
  const int descriptor = openDevice(target, status);
  if (descriptor < 0) throwFileError(errno, name_);
  startDirect(descriptor);
}

void FileWriter::startHidden(const fs::path& target, const struct stat* old) {
  target_ = target;
  // The folder is held open: whatever becomes of its path meanwhile (renamed,
  // replaced), the hidden file made in it is removed from it.
  folder_ = ::open(folderOf(target).c_str(), kFolderFlags);
  if (folder_ < 0) fail(errno);
  if (options_.sweepsLeftovers) sweepLeftovers(folder_);
  for (int tries = 0; tries < kMaxNameTries && descriptor_ < 0; ++tries) {
    const std::string name = hiddenName();
    // Made with the mark, so that a writer killed at any moment leaves a
    // file that a sweep knows for its own.
    const int descriptor =
        ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kMarksHiddenFiles ? kHiddenMode : 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      // The file itself may be writable: what refuses is its folder, which
      // takes no new file beside it.
      if (errno == EACCES) {
        const fs::path folder = folderOf(target);
        abandon();
        throwFileRefusal(fileErrorNumber(EACCES), name_,
                         (folder == "." ? std::string("the current folder") : "its folder " + folder.string()) +
                             " cannot be written: " + systemReason(EACCES));
      }
      fail(errno);
    }
    if (!lockNewFile(descriptor)) {
      ::close(descriptor);
      continue;
    }
    descriptor_ = descriptor;
    hiddenName_ = name;
    hidden_ = target.parent_path() / name;
  }
  if (descriptor_ < 0) fail(EEXIST);
  struct stat made {};
  if (::fstat(descriptor_, &made) != 0) fail(errno);
  // A new file ends with the permissions a file made by the user gets (the
  // umask applied); a replacement with those of the file it replaces.
  if (old)
    finalMode_ = old->st_mode & 07777;
  else
    finalMode_ = kMarksHiddenFiles ? 0666 & ~currentUmask() : made.st_mode & 07777;
  if (old && (made.st_uid != old->st_uid || made.st_gid != old->st_gid)) finalOwner_ = {old->st_uid, old->st_gid};
  // A umask that took the owner's bits: given again. A file system that
  // keeps no such mode leaves the file unmarked, and no sweep removes it.
  marked_ = kMarksHiddenFiles && ((made.st_mode & 07777) == kHiddenMode || ::fchmod(descriptor_, kHiddenMode) == 0);
  givesMode_ = old || marked_;
}

void FileWriter::giveFinalPermissions() {
  // The owner first: a change of owner may clear the mode's special bits.
  if (finalOwner_ && ::fchown(descriptor_, finalOwner_->first, finalOwner_->second) != 0)
    (void)::fchown(descriptor_, static_cast<uid_t>(-1), finalOwner_->second);  // only the superuser gives a file away
  if (givesMode_ && ::fchmod(descriptor_, finalMode_) != 0) fail(errno);
}

void FileWriter::writeDirectly(std::string_view piece) {
  // A pipe, a terminal or a device: what it takes, as it takes it.
  for (std::string_view rest = piece; !rest.empty();) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) fail(ENOSPC);
    int failure = errno;
    if (failure == EAGAIN || failure == EWOULDBLOCK) {
      // Left without blocking by whoever shares the descriptor.
      pollfd ready{descriptor_, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0) continue;
      failure = errno;
    }
    if (failure != EINTR) fail(failure);
    // A signal came: a first one to end lets the output be finished, a
    // second gives it up.
    stopIfEnding();
    if (endInsisted()) fail(EINTR);
  }
}

void FileWriter::complete() {
  if (!isOpen()) fail(EBADF);
  flushBuffer();
  if (direct_) {
    struct stat status {};
    const bool regular = ::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
    if (regular && calls_->syncFile(descriptor_) != 0 && errno != EINVAL) fail(errno);
    const int descriptor = std::exchange(descriptor_, -1);
    direct_ = false;
    if (::close(descriptor) != 0 && errno != EINTR) throwFileError(errno, name_);
    return;
  }
  stopIfEnding();  // the last moment at which the old file can stay
  if (old_ >= 0) ::close(std::exchange(old_, -1));
  if (calls_->syncFile(descriptor_) != 0) fail(errno);
  // The mark goes only now, at the last step before the rename: a writer
  // killed between the two leaves a file no sweep takes for its own. The
  // change reaches the disk with the rename, which the folder's flush makes
  // last.
  giveFinalPermissions();
  // Put in place while the hidden file is still open and locked, so that no
  // sweep can take it on the way.
  if (options_.createOnly) {
    if (const int failure = placeWithoutReplacing(hidden_, target_)) fail(failure);
    ::unlinkat(folder_, hiddenName_.c_str(), 0);
  } else if (calls_->renameFile(hidden_.c_str(), target_.c_str()) != 0) {
    fail(errno);
  }
  hidden_.clear();
  hiddenName_.clear();
  ::close(std::exchange(folder_, -1));
  inPlace_ = true;
  const int closeFailure = ::close(std::exchange(descriptor_, -1)) == 0 || errno == EINTR ? 0 : errno;
  const int folderFailure = syncFolderOf(*calls_, target_);
  if (closeFailure != 0 || folderFailure != 0) throwFileError(closeFailure != 0 ? closeFailure : folderFailure, name_);
}

void FileWriter::abandon() noexcept {
  if (old_ >= 0) ::close(std::exchange(old_, -1));
  // Removed while still locked, so that no sweep has it meanwhile; from the
  // folder it was made in, wherever that folder is now.
  if (!hiddenName_.empty()) ::unlinkat(folder_, hiddenName_.c_str(), 0);
  hidden_.clear();
  hiddenName_.clear();
  if (folder_ >= 0) ::close(std::exchange(folder_, -1));
  finalOwner_.reset();
  marked_ = false;
  givesMode_ = false;
  finalMode_ = 0;
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
  direct_ = false;
  position_ = 0;
  buffer_.clear();
}

}  // namespace racetime
