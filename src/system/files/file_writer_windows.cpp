// The file writer on Windows (system/files/file_writer.h): the hidden file
// is made with the hidden attribute and locked with LockFileEx, flushed with
// FlushFileBuffers and put in place with MoveFileExW, replacing and writing
// through. The replaced file's attributes stay; its permissions are the
// folder's, as for any new file there. A console, a pipe or a device (NUL,
// CON, a named pipe), and /dev/stdout and /dev/stderr, are written directly.
#include "system/files/file_writer.h"

#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer_parts.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

namespace fs = std::filesystem;

bool lockNow(HANDLE file) {
  OVERLAPPED whole{};
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
}

// Marks the open file to go when its last handle closes: the file that was
// opened, whatever has its name by then.
void removeOpenFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Removes the hidden files in `folder` whose locks can be taken: their
// writers have ended without putting them in place or removing them.
void sweepLeftovers(const fs::path& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE listing = ::FindFirstFileW((folder / L".racetime-*.tmp").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = utf8Text(found.cFileName);
    if (!isHiddenFileName(name) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const HANDLE leftover = openShared(folder / found.cFileName, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT);
    if (leftover == INVALID_HANDLE_VALUE) continue;
    if (::GetFileType(leftover) == FILE_TYPE_DISK && lockNow(leftover)) removeOpenFile(leftover);
    ::CloseHandle(leftover);
  } while (::FindNextFileW(listing, &found));
  ::FindClose(listing);
}

bool notThere(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

}  // namespace

void fillRandomly(unsigned char* bytes, std::size_t count) {
  std::random_device source;
  for (std::size_t n = 0; n < count; ++n) bytes[n] = static_cast<unsigned char>(source());
}

void FileWriter::startAt(const fs::path& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) throwFileError(EISDIR, name_);
  // Opened as a change in place would open it, so that what the system
  // refuses for the file is refused here too.
  const HANDLE old = openShared(target, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (notThere(error)) {
      startHidden(target, nullptr);
      return;
    }
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      throwFileRefusal(error::permissionDenied, name_, "read-only file");
    errno = errnoOfSystemError(error);
    throwFileError(errno, name_);
  }
  if (::GetFileType(old) != FILE_TYPE_DISK) {
    if (options_.regularOnly) {
      ::CloseHandle(old);
      throwFileRefusal(error::permissionDenied, name_, "not a regular file");
    }
    const int descriptor = descriptorOver(old);
    if (descriptor < 0) throwFileError(errno, name_);
    startDirect(descriptor);
    return;
  }
  if (options_.createOnly) {
    ::CloseHandle(old);
    startHidden(target, nullptr);  // the file there is kept
    return;
  }
  old_ = descriptorOver(old);
  if (old_ < 0) throwFileError(errno, name_);
  struct stat replaced {};
  startHidden(target, &replaced);
}

void FileWriter::startHidden(const fs::path& target, const struct stat*) {
  target_ = target;
  if (options_.sweepsLeftovers) sweepLeftovers(folderOf(target));
  for (int tries = 0; tries < kMaxNameTries && descriptor_ < 0; ++tries) {
    const fs::path hidden = folderOf(target) / hiddenName();
    const HANDLE file = ::CreateFileW(hidden.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      failedWithLastError();
      fail(errno);
    }
    // A sweep of the folder took it first (and removes it): another name.
    if (!lockNow(file)) {
      ::CloseHandle(file);
      continue;
    }
    descriptor_ = descriptorOver(file);
    if (descriptor_ < 0) fail(errno);
    hidden_ = hidden;
  }
  if (descriptor_ < 0) fail(EEXIST);
}

void FileWriter::writeDirectly(std::string_view piece) {
  // A pipe, a console or a device: what it takes, as it takes it.
  for (std::string_view rest = piece; !rest.empty();) {
    DWORD written = 0;
    if (!::WriteFile(handleOf(descriptor_), rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
      failedWithLastError();
      fail(errno);
    }
    if (written == 0) fail(ENOSPC);
    rest.remove_prefix(written);
  }
}

void FileWriter::complete() {
  if (!isOpen()) fail(EBADF);
  flushBuffer();
  const HANDLE file = handleOf(descriptor_);
  if (direct_) {
    if (::GetFileType(file) == FILE_TYPE_DISK && !::FlushFileBuffers(file)) {
      failedWithLastError();
      fail(errno);
    }
    const int descriptor = std::exchange(descriptor_, -1);
    direct_ = false;
    if (closeDescriptor(descriptor) != 0) throwFileError(errno, name_);
    return;
  }
  stopIfEnding();  // the last moment at which the old file can stay
  if (old_ >= 0) closeDescriptor(std::exchange(old_, -1));
  if (calls_->syncFile(descriptor_) != 0) fail(errno);
  // The new file takes the old one's attributes (a new file none), without
  // the hidden one it was made with.
  const DWORD old = ::GetFileAttributesW(target_.c_str());
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = old == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : old;
  ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  // Put in place while the hidden file is still open and locked, so that no
  // sweep can take it on the way.
  if (options_.createOnly) {
    if (!::MoveFileExW(hidden_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) {
        failedWithLastError();
        fail(errno);
      }
      removeOpenFile(file);  // a file of that name came meanwhile: that one is kept
    }
  } else if (calls_->renameFile(hidden_.string().c_str(), target_.string().c_str()) != 0) {
    fail(errno);
  }
  hidden_.clear();
  inPlace_ = true;
  if (closeDescriptor(std::exchange(descriptor_, -1)) != 0) throwFileError(errno, name_);
}

void FileWriter::abandon() noexcept {
  if (old_ >= 0) closeDescriptor(std::exchange(old_, -1));
  // Removed while still locked, so that no sweep has it meanwhile.
  if (!hidden_.empty() && descriptor_ >= 0) removeOpenFile(handleOf(descriptor_));
  hidden_.clear();
  if (descriptor_ >= 0) closeDescriptor(std::exchange(descriptor_, -1));
  direct_ = false;
  position_ = 0;
  buffer_.clear();
}

}  // namespace racetime
