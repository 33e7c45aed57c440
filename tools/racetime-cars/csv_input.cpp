/*
 * Reads an import's input through a descriptor and keeps the records made from it in an unnamed
 * file in the car file's folder. The input is pulled with read until it gives 0; records are
 * appended with put and fetched back by position with readAt. Failures end the command through
 * failWith, with a message naming the input or the car file.
 */
#include "csv_input.h"

#include <cerrno>

#include "car_file_rewrite.h"
#include "system/files/descriptors.h"
#include "system/files/file_calls.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/path_text.h"

namespace racetime {

namespace {

std::string readFailure(const std::string& shown, int errnoValue) {
  if (errnoValue == ENOENT) return "cannot read " + shown + ": no such file";
  return "cannot read " + shown + ": " + systemReason(errnoValue);
}

}  // namespace

CsvInput::CsvInput(const std::string& name) {
  if (name == "-") {
    // Descriptor 0 was open before this object, so ownDescriptor_ stays false and the destructor
    // leaves it open.
    descriptor_ = 0;
    shownName_ = "standard input";
  } else {
    shownName_ = shownPath(name);
    // Opening a FIFO can wait for its writer, and a signal can interrupt that wait; EINTR
    // therefore means try again.
    do descriptor_ = openFile(pathFromText(name), OpenFor::readingToEnd);
    while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) failWith(kExitFailed, readFailure(shownName_, errno));
    ownDescriptor_ = true;
  }
  FileDescription file;
  if (!describeFile(descriptor_, file)) failWith(kExitFailed, readFailure(shownName_, errno));
  // A folder is refused here, before any read, with the system's own wording for EISDIR.
  if (file.folder) failWith(kExitFailed, readFailure(shownName_, EISDIR));
  regular_ = file.regular;
}

CsvInput::~CsvInput() {
  if (ownDescriptor_) closeDescriptor(descriptor_);
}

std::size_t CsvInput::read(std::span<char> bytes) {
  // A short read is returned as it is; only an interrupted one is repeated, so 0 keeps its meaning
  // of end of input.
  for (;;) {
    const long got = readSome(descriptor_, bytes.data(), bytes.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) failWith(kExitFailed, readFailure(shownName_, errno) + "; nothing imported");
  }
}

RecordSpool::RecordSpool(const std::filesystem::path& carFile) : carFile_(carFile) {
  descriptor_ = openUnnamedFile(folderOf(carFile));
  if (descriptor_ < 0)
    failWith(kExitFailed,
             "cannot write beside " + shownPath(carFile) + ": " + systemReason(errno) + "; nothing changed");
}

RecordSpool::~RecordSpool() { closeDescriptor(descriptor_); }

void RecordSpool::put(std::string_view bytes) {
  // size_ is both the length so far and the place of the next write; it moves on only after the
  // whole piece is written.
  if (const int failure = writeFully(calls_, descriptor_, bytes.data(), bytes.size(), size_))
    failWith(kExitFailed,
             "cannot write beside " + shownPath(carFile_) + ": " + systemReason(failure) + "; nothing changed");
  size_ += static_cast<std::int64_t>(bytes.size());
}

std::size_t RecordSpool::readAt(std::int64_t position, std::span<char> bytes) const {
  std::size_t got = 0;
  if (const int failure = readFully(calls_, descriptor_, bytes.data(), bytes.size(), position, got))
    failWith(kExitFailed, "cannot read the cars kept beside " + shownPath(carFile_) + ": " + systemReason(failure) +
                              "; nothing changed");
  return got;
}

}  // namespace racetime
