#include "csv_input.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "car_file_rewrite.h"
#include "system/files/file_errors.h"

namespace racetime {

namespace {

std::string readFailure(const std::string& shown, int errnoValue) {
  if (errnoValue == ENOENT) return "cannot read " + shown + ": no such file";
  return "cannot read " + shown + ": " + systemReason(errnoValue);
}

// The folder a file is in, "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A file of no name in `folder`, open for reading and writing; -1 with errno
// set when none can be made. Where the file system has no such files, a
// named one is made and its name removed at once.
int unnamedFile(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return descriptor;
  std::string name = (folder / ".racetime-import-XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

}  // namespace

CsvInput::CsvInput(const std::string& name) {
  if (name == "-") {
    descriptor_ = STDIN_FILENO;
    shownName_ = "standard input";
  } else {
    shownName_ = shownPath(name);
    do descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) failWith(kExitFailed, readFailure(shownName_, errno));
    ownDescriptor_ = true;
  }
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) failWith(kExitFailed, readFailure(shownName_, errno));
  if (S_ISDIR(status.st_mode)) failWith(kExitFailed, readFailure(shownName_, EISDIR));
  regular_ = S_ISREG(status.st_mode);
}

CsvInput::~CsvInput() {
  if (ownDescriptor_) ::close(descriptor_);
}

std::size_t CsvInput::read(std::span<char> bytes) {
  for (;;) {
    const ssize_t got = ::read(descriptor_, bytes.data(), bytes.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) failWith(kExitFailed, readFailure(shownName_, errno) + "; nothing imported");
  }
}

RecordSpool::RecordSpool(const std::filesystem::path& carFile) : carFile_(carFile) {
  descriptor_ = unnamedFile(folderOf(carFile));
  if (descriptor_ < 0)
    failWith(kExitFailed,
             "cannot write beside " + shownPath(carFile) + ": " + systemReason(errno) + "; nothing changed");
}

RecordSpool::~RecordSpool() { ::close(descriptor_); }

void RecordSpool::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::pwrite(descriptor_, bytes.data(), bytes.size(), size_);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      failWith(kExitFailed, "cannot write beside " + shownPath(carFile_) + ": " +
                                systemReason(put < 0 ? errno : ENOSPC) + "; nothing changed");
    bytes.remove_prefix(static_cast<std::size_t>(put));
    size_ += put;
  }
}

std::size_t RecordSpool::readAt(std::int64_t position, std::span<char> bytes) const {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read = ::pread(descriptor_, bytes.data() + got, bytes.size() - got, position + got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0)
      failWith(kExitFailed, "cannot read the cars kept beside " + shownPath(carFile_) + ": " + systemReason(errno) +
                                "; nothing changed");
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return got;
}

}  // namespace racetime
