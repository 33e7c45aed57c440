/*
 * Keeps a table of numbered open files and moves fixed-length records between each file and its
 * buffer in memory. An open checks its arguments, gets a descriptor and adds an entry; then
 * getRecord fills the buffer, fields are read and set as slices of it, and putRecord writes it
 * out. A file is opened either in place or as a replacement, whose records go to a copy until
 * commitReplacement completes it. A separate reader serves regular files by byte position, without
 * the table. Failures of the system or of the arguments are thrown.
 */
#include "system/files/record_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_writer.h"
#include "system/numbers.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

constexpr double kMaxRecordPosition = 4294967295.0;  // a byte position must fit in 32 bits

[[noreturn]] void fail(int errorNumber) { throw RuntimeError{errorNumber, place::recordFile}; }

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string upperCase(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

RecordFile* findFile(RecordFiles& files, int fileNumber) {
  for (RecordFile& file : files.open)
    if (file.fileNumber == fileNumber) return &file;
  return nullptr;
}

const RecordFile* findFile(const RecordFiles& files, int fileNumber) {
  for (const RecordFile& file : files.open)
    if (file.fileNumber == fileNumber) return &file;
  return nullptr;
}

void tellFilesChanged(RecordFiles& files) {
  if (files.filesChanged) files.filesChanged();
}

RecordFile& openFile(RecordFiles& files, int fileNumber) {
  RecordFile* file = findFile(files, fileNumber);
  if (!file) fail(error::badFileNumber);
  return *file;
}

const RecordFile& openFile(const RecordFiles& files, int fileNumber) {
  const RecordFile* file = findFile(files, fileNumber);
  if (!file) fail(error::badFileNumber);
  return *file;
}

// The checks of an open, in their order; returns the upper-case name.
std::string checkOpen(const RecordFiles& files, int fileNumber, std::string_view name, int recordLength) {
  std::string upper = upperCase(name);
  // A NUL inside the name would end the path early in a system call, so it is refused like an
  // empty or overlong name.
  if (upper.empty() || upper.size() > static_cast<std::size_t>(kMaxFileNameLength) ||
      upper.find('\0') != std::string::npos)
    fail(error::badFileName);
  if (recordLength < 1 || recordLength > kMaxRecordLength) fail(error::illegalFunctionCall);
  if (fileNumber < 1 || fileNumber > kMaxFileNumber) fail(error::badFileNumber);
  if (findFile(files, fileNumber)) fail(error::fileAlreadyOpen);
  return upper;
}

std::filesystem::path pathOf(const RecordFiles& files, const std::string& name) {
  return files.folder.empty() ? std::filesystem::path(name) : files.folder / name;
}

// A file without any write permission is read-only for every user, as the
// read-only attribute is: the system lets the superuser write it anyway.
// Anything but a regular file is refused as well.
void checkWritableFile(int descriptor, const std::string& name) {
  FileDescription file;
  if (!describeFile(descriptor, file)) {
    // Saved first, because closing the descriptor may change errno.
    const int failure = errno;
    closeDescriptor(descriptor);
    throwFileError(failure, name);
  }
  if (!file.regular || !file.writable) {
    closeDescriptor(descriptor);
    // clang-format off
    throwFileRefusal(error::permissionDenied, name,
                     file.folder    ? "a folder, not a file"
                     : !file.regular ? "not a regular file"
                                     : "read-only file");
  }
  // clang-format on
}

void addFile(RecordFiles& files, RecordFile file) {
  // The buffer is exactly one record long from here on. Reads, writes and field slices all take
  // their bounds from that.
  file.recordBuffer.assign(static_cast<std::size_t>(file.recordLength), '\0');
  file.lastReadComplete = false;
  // Each name is kept once and stays after its file is closed, which is what lets openedBefore
  // answer for files no longer open.
  if (std::find(files.namesOpened.begin(), files.namesOpened.end(), file.name) == files.namesOpened.end())
    files.namesOpened.push_back(file.name);
  files.open.push_back(std::move(file));
}

std::int64_t recordPosition(double recordNumber, int recordLength) {
  const double rounded = roundHalfEven(recordNumber);
  if (!(rounded >= 1)) fail(error::badRecordNumber);  // also NaN
  // Records count from 1: with 128 bytes each, record 3 starts at (3 - 1) * 128 = 256, and 2.5
  // rounds to 2 and starts at 128. The product stays a double until the limit is checked, so a
  // huge number is refused before the conversion to an integer could overflow.
  const double position = (rounded - 1) * recordLength;
  if (position > kMaxRecordPosition) fail(error::badRecordNumber);
  return static_cast<std::int64_t>(position);
}

// An uncommitted replacement's copy is removed; its file stays as it was.
void closeFile(RecordFile& file) {
  // A replacement's descriptor comes from its writer, so it is left to the writer and not closed
  // here as well.
  if (file.replacement)
    file.replacement->abandon();
  else if (file.descriptor >= 0)
    closeDescriptor(file.descriptor);
  // Keeps a second call from closing a number the system may have given to another file since.
  file.descriptor = -1;
}

}  // namespace

RecordFiles::RecordFiles() = default;

RecordFiles::~RecordFiles() {
  // Unlike closeAllFiles, this tells no listener of changes.
  for (RecordFile& file : open) closeFile(file);
}

void openRandomFile(RecordFiles& files, int fileNumber, std::string_view name, int recordLength,
                    std::string_view bytesIfMissing) {
  const std::string upper = checkOpen(files, fileNumber, name, recordLength);
  const std::filesystem::path path = pathOf(files, upper);
  int descriptor = openFile(path, OpenFor::readingAndWriting);
  // Only a missing file leads to creation. Any other failure of the open goes on to the throw
  // below with its errno.
  if (descriptor < 0 && errno == ENOENT) {
    if (bytesIfMissing.empty()) {
      descriptor = openFile(path, OpenFor::creating);
    } else {
      // The starting bytes are written as a whole file first, and that file is then opened as an
      // existing one would be.
      WriteOptions once = kCarFileWrite;
      once.createOnly = true;
      writeWholeFile(path, upper, bytesIfMissing, once, files.calls);
      descriptor = openFile(path, OpenFor::readingAndWriting);
    }
    // The listener runs before the file joins the table, so it cannot find the file by its number
    // yet.
    if (descriptor >= 0) tellFilesChanged(files);
  }
  if (descriptor < 0) throwFileError(errno, upper);
  checkWritableFile(descriptor, upper);
  RecordFile file;
  file.fileNumber = fileNumber;
  file.name = upper;
  file.recordLength = recordLength;
  file.descriptor = descriptor;
  addFile(files, std::move(file));
}

bool openedBefore(const RecordFiles& files, std::string_view name) {
  const std::vector<std::string>& names = files.namesOpened;
  return std::find(names.begin(), names.end(), upperCase(name)) != names.end();
}

void openReplacement(RecordFiles& files, int fileNumber, std::string_view name, int recordLength) {
  const std::string upper = checkOpen(files, fileNumber, name, recordLength);
  RecordFile file;
  file.fileNumber = fileNumber;
  file.name = upper;
  file.recordLength = recordLength;
  file.replacement = std::make_unique<FileWriter>(files.calls);
  // The entry joins the table only once the old bytes are copied, so a throw in between leaves the
  // table as it was and the number free.
  file.replacement->start(pathOf(files, upper), upper, kCarFileWrite);
  file.replacement->copyOldBytes();
  file.descriptor = file.replacement->descriptor();
  addFile(files, std::move(file));
}

void commitReplacement(RecordFiles& files, int fileNumber) {
  RecordFile& file = openFile(files, fileNumber);
  if (!file.replacement) fail(error::badFileNumber);
  // The writer is taken out first because erasing the entry destroys it; the reference to the
  // entry must not be used after the erase. The number is free again even when completing fails.
  const std::unique_ptr<FileWriter> replacement = std::move(file.replacement);
  std::erase_if(files.open, [&](const RecordFile& f) { return f.fileNumber == fileNumber; });
  try {
    replacement->complete();
  } catch (...) {
    // Completing can fail after the new file is already in place. The folder has changed then too,
    // so the listener is told before the error goes on.
    if (replacement->inPlace()) tellFilesChanged(files);
    throw;
  }
  tellFilesChanged(files);
}

void replaceWholeFile(RecordFiles& files, const std::filesystem::path& path, std::string_view bytes) {
  writeWholeFile(path, path.string(), bytes, kCarFileWrite, files.calls);
}

void replaceWholeFile(RecordFiles& files, const std::filesystem::path& path,
                      const std::function<void(FileWriter&)>& produce) {
  writeWholeFile(path, path.string(), produce, kCarFileWrite, files.calls);
}

FileReader::FileReader(FileReader&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)),
      name(std::move(other.name)),
      size(other.size),
      calls(std::move(other.calls)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) closeDescriptor(descriptor);
    descriptor = std::exchange(other.descriptor, -1);
    name = std::move(other.name);
    size = other.size;
    calls = std::move(other.calls);
  }
  return *this;
}

FileReader::~FileReader() {
  if (descriptor >= 0) closeDescriptor(descriptor);
}

FileReader openForReading(const std::filesystem::path& path) {
  FileReader file;
  file.name = path.string();
  // Without O_NONBLOCK the open of a FIFO would wait for a writer for ever.
  file.descriptor = openFile(path, OpenFor::reading);
  if (file.descriptor < 0) {
    if (errno == ENOENT) throwFileRefusal(error::fileNotFound, file.name, systemReason(ENOENT));
    throwFileError(errno, file.name);
  }
  FileDescription description;
  // From here on a throw also closes the descriptor, through the destructor of the local reader.
  if (!describeFile(file.descriptor, description)) throwFileError(errno, file.name);
  if (!description.regular)
    throwFileRefusal(error::permissionDenied, file.name,
                     description.folder ? "a folder, not a file" : "not a regular file");
  file.size = description.size;
  return file;
}

// May return fewer bytes than asked for without throwing; the caller must compare the count with
// the size of its span.
std::size_t readAt(const FileReader& file, std::int64_t position, std::span<char> bytes) {
  std::size_t got = 0;
  if (const int failure = readFully(file.calls, file.descriptor, bytes.data(), bytes.size(), position, got))
    throwFileError(failure, file.name);
  return got;
}

void closeReader(FileReader& file) {
  if (file.descriptor >= 0) closeDescriptor(std::exchange(file.descriptor, -1));
}

std::vector<FieldView> defineFields(RecordFiles& files, int fileNumber, std::span<const int> widths) {
  const RecordFile& file = openFile(files, fileNumber);
  std::vector<FieldView> views;
  views.reserve(widths.size());
  int offset = 0;
  for (const int width : widths) {
    if (width < 0) fail(error::illegalFunctionCall);
    // With records of 16 bytes, widths 2, 4 and 10 get offsets 0, 2 and 6. One more field of width
    // 1 would reach 17 and be refused. Widths that add up to less than the record are accepted, as
    // is a width of 0.
    if (offset + width > file.recordLength) fail(error::fieldOverflow);
    views.push_back(FieldView{fileNumber, offset, width});
    offset += width;
  }
  return views;
}

std::string fieldText(const RecordFiles& files, const FieldView& view) {
  const RecordFile* file = findFile(files, view.fileNumber);
  // A view holds a file number, not a pointer, so it can outlive its file, and the number may
  // since belong to one with shorter records. Both cases give empty text here, and setField
  // ignores them.
  if (!file || view.offset + view.width > file->recordLength) return {};
  return file->recordBuffer.substr(static_cast<std::size_t>(view.offset), static_cast<std::size_t>(view.width));
}

void setField(RecordFiles& files, const FieldView& view, std::string_view text) {
  RecordFile* file = findFile(files, view.fileNumber);
  if (!file || view.offset + view.width > file->recordLength) return;
  storeLeftAligned(std::span<char>(file->recordBuffer)
                       .subspan(static_cast<std::size_t>(view.offset), static_cast<std::size_t>(view.width)),
                   text);
}

void storeLeftAligned(std::span<char> slice, std::string_view text) {
  // In a slice of 4, "AB" is followed by two spaces, and "ABCDE" is cut to "ABCD".
  const std::size_t kept = std::min(slice.size(), text.size());
  std::copy_n(text.begin(), kept, slice.begin());
  std::fill(slice.begin() + static_cast<std::ptrdiff_t>(kept), slice.end(), ' ');
}

void getRecord(RecordFiles& files, int fileNumber, double recordNumber) {
  RecordFile& file = openFile(files, fileNumber);
  // Worked out before the buffer is touched, so a bad record number leaves the last record in it.
  const std::int64_t position = recordPosition(recordNumber, file.recordLength);
  std::size_t got = 0;
  if (const int failure =
          readFully(files.calls, file.descriptor, file.recordBuffer.data(), file.recordBuffer.size(), position, got))
    throwFileError(failure, file.name);
  // Clears what an earlier record left behind. In a file of 300 bytes with 128-byte records,
  // record 3 starts at 256 and gets 44 bytes; the other 84 become zero and the read counts as
  // incomplete, but nothing is thrown.
  std::fill(file.recordBuffer.begin() + static_cast<std::ptrdiff_t>(got), file.recordBuffer.end(), '\0');
  file.lastReadComplete = got == file.recordBuffer.size();
}

void putRecord(RecordFiles& files, int fileNumber, double recordNumber) {
  RecordFile& file = openFile(files, fileNumber);
  const std::int64_t position = recordPosition(recordNumber, file.recordLength);
  if (const int failure =
          writeFully(files.calls, file.descriptor, file.recordBuffer.data(), file.recordBuffer.size(), position))
    throwFileError(failure, file.name);
  // Remembered so that closeAllFiles knows whether to tell the listener.
  file.written = true;
}

void flushRecordFile(RecordFiles& files, int fileNumber) {
  RecordFile& file = openFile(files, fileNumber);
  if (files.calls.syncFile(file.descriptor) != 0) throwFileError(errno, file.name);
}

void putInPlace(RecordFiles& files, int fileNumber, std::span<const PlacedBytes> pieces, std::string& noteLost) {
  RecordFile& file = openFile(files, fileNumber);
  // A replacement's descriptor leads to the copy, not to the file in place, so such an entry is
  // refused.
  if (file.replacement) fail(error::badFileNumber);
  writeInPlace(files.calls, file.descriptor, file.name, pieces, files.noteFolder, noteLost);
  file.written = true;
}

bool noteKeptFor(const RecordFiles& files, int fileNumber) {
  return noteKeptFor(files.noteFolder, openFile(files, fileNumber).descriptor);
}

NoteOutcome completeNoteFor(RecordFiles& files, int fileNumber) {
  RecordFile& file = openFile(files, fileNumber);
  const NoteOutcome outcome = completeNote(files.calls, file.descriptor, file.name, files.noteFolder);
  // Completing the note counts as a write to the file, so closing it tells the listener.
  if (outcome == NoteOutcome::completed) file.written = true;
  return outcome;
}

// Tells how the last read went, not where the file ends: true before the first read and after a
// short one.
bool endOfFile(const RecordFiles& files, int fileNumber) { return !openFile(files, fileNumber).lastReadComplete; }

// The span points into the entry's own buffer, so it must not be used once that file is closed or
// committed.
std::span<char> recordBytes(RecordFiles& files, int fileNumber) { return openFile(files, fileNumber).recordBuffer; }

std::string_view recordBytes(const RecordFiles& files, int fileNumber) {
  return openFile(files, fileNumber).recordBuffer;
}

std::int64_t recordCount(const RecordFiles& files, int fileNumber) {
  const RecordFile& file = openFile(files, fileNumber);
  const std::int64_t size = files.calls.sizeOf(file.descriptor);
  if (size < 0) throwFileError(errno, file.name);
  // An incomplete record at the end is not counted: 300 bytes with 128-byte records give 2, though
  // getRecord can still read the 44 bytes left over.
  return size / file.recordLength;
}

void closeAllFiles(RecordFiles& files) {
  bool writtenInPlace = false;
  for (RecordFile& file : files.open) {
    // Replacements still open here are abandoned, so what was written to their copies does not
    // count as a change. The listener is told at most once, after the table is empty.
    writtenInPlace = writtenInPlace || (file.written && !file.replacement);
    closeFile(file);
  }
  files.open.clear();
  if (writtenInPlace) tellFilesChanged(files);
}

}  // namespace racetime
