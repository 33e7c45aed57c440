// The file writer's parts that are the same on every system (the rest, each
// system's own, in file_writer.cpp and file_writer_windows.cpp): the hidden
// files' names, the start's refusals, the buffer and the pieces of a write.
#include "system/files/file_writer.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer_parts.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

namespace fs = std::filesystem;

// ".racetime-" + 8 letters or digits + ".tmp": 22 bytes, so that a hidden
// file fits beside a file of any name the system allows.
constexpr std::string_view kHiddenPrefix = ".racetime-";
constexpr std::string_view kHiddenSuffix = ".tmp";
constexpr std::size_t kHiddenRandomChars = 8;
constexpr std::string_view kHiddenChars = "abcdefghijklmnopqrstuvwxyz0123456789";
// Appends gather up to this many bytes before they go to the file.
constexpr std::size_t kBufferBytes = 64 * 1024;
// Long writes and copies go in pieces of this size, looking for a signal to
// end between them.
constexpr std::size_t kPieceBytes = 1024 * 1024;
// The copy of a file whose length is not known, or is 0, reads this much at
// a time.
constexpr std::size_t kSmallestCopyBytes = 4096;

}  // namespace

std::string hiddenName() {
  unsigned char random[kHiddenRandomChars] = {};
  fillRandomly(random, sizeof random);
  std::string name(kHiddenPrefix);
  for (const unsigned char c : random) name += kHiddenChars[c % kHiddenChars.size()];
  name += kHiddenSuffix;
  return name;
}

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
  LinkEnd end;
  try {
    end = followLinks(path);
  } catch (RuntimeError& failure) {
    failure.fileName = name;
    throw;
  }
  if (end.descriptor < 0 && isHiddenFileName(end.path.filename().string()))
    throwFileRefusal(error::permissionDenied, name, kHiddenNameRefusal);
  if (end.descriptor >= 0 && !options.regularOnly) {
    const int descriptor = duplicateDescriptor(end.descriptor);
    if (descriptor < 0) throwFileError(errno, name);
    startDirect(descriptor);
    return;
  }
  startAt(end.path);
}

void FileWriter::startDirect(int descriptor) {
  descriptor_ = descriptor;
  direct_ = true;
}

void FileWriter::copyOldBytes() {
  if (!isOpen() || direct_) fail(EBADF);
  if (old_ < 0) return;  // a new file
  // As large as the file, so that a car file of a few records goes in one
  // read and one write, and no larger than a piece; not filled first, as
  // only what was read is written. A file that grows meanwhile is copied on
  // to its end.
  const std::int64_t size = calls_->sizeOf(old_);
  const std::size_t pieceBytes =
      size > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(size, kPieceBytes)) : kSmallestCopyBytes;
  const std::unique_ptr<char[]> piece(new char[pieceBytes]);
  for (;;) {
    stopIfEnding();
    std::size_t got = 0;
    if (const int failure = readFully(*calls_, old_, piece.get(), pieceBytes, position_, got)) fail(failure);
    if (got == 0) break;
    if (const int failure = writeFully(*calls_, descriptor_, piece.get(), got, position_)) fail(failure);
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
    if (direct_) {
      writeDirectly(piece);
      continue;
    }
    if (const int failure = writeFully(*calls_, descriptor_, piece.data(), piece.size(), position_)) fail(failure);
    position_ += static_cast<std::int64_t>(piece.size());
  }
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
