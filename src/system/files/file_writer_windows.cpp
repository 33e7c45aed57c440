// The file writer on Windows (system/files/file_writer.h): the hidden file
// is made with the hidden attribute and locked with LockFileEx, flushed with
// FlushFileBuffers and put in place with MoveFileExW, replacing and writing
// through. The replaced file's attributes stay; its permissions are the
// folder's, as for any new file there. A console, a pipe or a device (NUL,
// CON, a named pipe), and /dev/stdout and /dev/stderr, are written directly.
#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

namespace fs = std::filesystem;

// 36^8 names: a clash is rare, so a few tries always find a free one.
constexpr int kMaxNameTries = 100;

fs::path folderOf(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// ".racetime-" + 8 letters or digits + ".tmp", as on every system.
constexpr std::string_view kHiddenPrefix = ".racetime-";
constexpr std::string_view kHiddenSuffix = ".tmp";
constexpr std::size_t kHiddenRandomChars = 8;
constexpr std::string_view kHiddenChars = "abcdefghijklmnopqrstuvwxyz0123456789";
// Appends gather up to this many bytes before they go to the file.
constexpr std::size_t kBufferBytes = 64 * 1024;
// Long writes and copies go in pieces of this size, looking for a signal to
// end between them.
constexpr std::size_t kPieceBytes = 1024 * 1024;

std::string hiddenName() {
  std::random_device source;
  std::string name(kHiddenPrefix);
  for (std::size_t n = 0; n < kHiddenRandomChars; ++n) name += kHiddenChars[source() % kHiddenChars.size()];
  name += kHiddenSuffix;
  return name;
}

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

bool isHiddenFileName(std::string_view name) {
  if (name.size() != kHiddenPrefix.size() + kHiddenRandomChars + kHiddenSuffix.size()) return false;
  if (!name.starts_with(kHiddenPrefix) || !name.ends_with(kHiddenSuffix)) return false;
  return name.substr(kHiddenPrefix.size(), kHiddenRandomChars).find_first_not_of(kHiddenChars) ==
         std::string_view::npos;
}

bool namesHiddenFile(const fs::path& path) {
  if (isHiddenFileName(path.filename().string())) return true;
  try {
    const LinkEnd end = followLinks(path);
    return end.descriptor < 0 && isHiddenFileName(end.path.filename().string());
  } catch (const RuntimeError&) {
    return false;
  }
}

FileWriter::FileWriter(const FileCalls& calls) : calls_(&calls) {}

FileWriter::~FileWriter() { abandon(); }

FileWriter::FileWriter(FileWriter&& other) noexcept : calls_(other.calls_) { *this = std::move(other); }

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this == &other) return *this;
  abandon();
  calls_ = other.calls_;
  options_ = other.options_;
  name_ = std::move(other.name_);
  descriptor_ = std::exchange(other.descriptor_, -1);
  old_ = std::exchange(other.old_, -1);
  direct_ = std::exchange(other.direct_, false);
  target_ = std::move(other.target_);
  hidden_ = std::exchange(other.hidden_, {});
  hiddenName_ = std::exchange(other.hiddenName_, {});
  folder_ = std::exchange(other.folder_, -1);
  finalMode_ = std::exchange(other.finalMode_, 0);
  finalOwner_ = std::exchange(other.finalOwner_, std::nullopt);
  marked_ = std::exchange(other.marked_, false);
  givesMode_ = std::exchange(other.givesMode_, false);
  position_ = std::exchange(other.position_, 0);
  buffer_ = std::exchange(other.buffer_, {});
  inPlace_ = std::exchange(other.inPlace_, false);
  return *this;
}

void FileWriter::start(const fs::path& path, const std::string& name, const WriteOptions& options) {
  abandon();
  options_ = options;
  name_ = name;
  inPlace_ = false;
  stopIfEnding();
  const LinkEnd end = followLinks(path);
  if (end.descriptor >= 0 && !options.regularOnly) {
    const int descriptor = ::_dup(end.descriptor);
    if (descriptor < 0) throwFileError(errno, name);
    startDirect(descriptor);
    return;
  }
  const DWORD attributes = ::GetFileAttributesW(end.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) throwFileError(EISDIR, name);
  // Opened as a change in place would open it, so that what the system
  // refuses for the file is refused here too.
  const HANDLE old = openShared(end.path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (notThere(error)) {
      startHidden(end.path, nullptr);
      return;
    }
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      throwFileRefusal(error::permissionDenied, name, "read-only file");
    errno = errnoOfSystemError(error);
    throwFileError(errno, name);
  }
  if (::GetFileType(old) != FILE_TYPE_DISK) {
    if (options.regularOnly) {
      ::CloseHandle(old);
      throwFileRefusal(error::permissionDenied, name, "not a regular file");
    }
    const int descriptor = descriptorOver(old);
    if (descriptor < 0) throwFileError(errno, name);
    startDirect(descriptor);
    return;
  }
  if (options.createOnly) {
    ::CloseHandle(old);
    startHidden(end.path, nullptr);  // the file there is kept
    return;
  }
  old_ = descriptorOver(old);
  if (old_ < 0) throwFileError(errno, name);
  struct stat replaced {};
  startHidden(end.path, &replaced);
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

void FileWriter::startDirect(int descriptor) {
  descriptor_ = descriptor;
  direct_ = true;
}

void FileWriter::copyOldBytes() {
  if (!isOpen() || direct_) fail(EBADF);
  if (old_ < 0) return;  // a new file
  std::string piece(kPieceBytes, '\0');
  for (;;) {
    stopIfEnding();
    std::size_t got = 0;
    if (const int failure = readFully(*calls_, old_, piece.data(), piece.size(), position_, got)) fail(failure);
    if (got == 0) break;
    if (const int failure = writeFully(*calls_, descriptor_, piece.data(), got, position_)) fail(failure);
    position_ += static_cast<std::int64_t>(got);
  }
  closeDescriptor(std::exchange(old_, -1));
}

void FileWriter::write(std::string_view bytes) {
  if (!isOpen()) fail(EBADF);
  if (buffer_.size() + bytes.size() > kBufferBytes) flushBuffer();
  if (bytes.size() >= kBufferBytes)
    writeOut(bytes);
  else
    buffer_.append(bytes);
}

void FileWriter::flushBuffer() {
  std::string bytes;
  bytes.swap(buffer_);
  writeOut(bytes);
}

void FileWriter::writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    stopIfEnding();
    const std::string_view piece = bytes.substr(0, kPieceBytes);
    bytes.remove_prefix(piece.size());
    if (!direct_) {
      if (const int failure = writeFully(*calls_, descriptor_, piece.data(), piece.size(), position_)) fail(failure);
      position_ += static_cast<std::int64_t>(piece.size());
      continue;
    }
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

void FileWriter::stopIfEnding() {
  if (!options_.stopsAtEndSignal) return;
  if (const int signal = endSignal()) {
    abandon();
    throw QuitRequest{128 + signal, false};
  }
}

void FileWriter::fail(int errnoValue) {
  abandon();
  throwFileError(errnoValue, name_);
}

void writeWholeFile(const fs::path& path, const std::string& name, std::string_view bytes, const WriteOptions& options,
                    const FileCalls& calls) {
  const auto writeBytes = [&](FileWriter& writer) { writer.write(bytes); };
  writeWholeFile(path, name, writeBytes, options, calls);
}

void writeWholeFile(const fs::path& path, const std::string& name, const std::function<void(FileWriter&)>& produce,
                    const WriteOptions& options, const FileCalls& calls) {
  FileWriter writer(calls);
  writer.start(path, name, options);
  produce(writer);
  writer.complete();
}

}  // namespace racetime
