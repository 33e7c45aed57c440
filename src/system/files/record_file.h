#pragma once
// Random-access files of fixed-length records, opened under a file number.
// A file holds its records and nothing else: record n is the bytes
// (n - 1) * L to n * L - 1, read and written as raw bytes; no header, no
// separator, no count.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/files/file_calls.h"
#include "system/files/write_note.h"

namespace racetime {

class FileWriter;  // system/files/file_writer.h

constexpr int kMaxRecordLength = 32735;
constexpr int kMaxFileNameLength = 255;
constexpr int kMaxFileNumber = 255;

// A text variable laid over a slice of a file's record buffer. Reading it
// gives the slice's current bytes; once the file is closed it reads empty.
struct FieldView {
  int fileNumber = 0;
  int offset = 0;
  int width = 0;
};

struct RecordFile {
  int fileNumber = 0;
  std::string name;  // upper case
  int recordLength = 0;
  int descriptor = -1;
  std::string recordBuffer;  // recordLength bytes
  bool lastReadComplete = false;
  bool written = false;  // a putRecord since the open
  // Set while the file is open for replacement: the records are read and
  // written in the writer's new file (`descriptor`), which replaces the file
  // only when committed.
  std::unique_ptr<FileWriter> replacement;
};

struct RecordFiles {
  RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;
  // Closes what is still open; an uncommitted replacement copy is removed.
  ~RecordFiles();

  std::vector<RecordFile> open;
  // The folder that names are relative to; empty is the current directory.
  std::filesystem::path folder;
  // Where the notes of writes in place are kept (console/files/write_note.h),
  // the user's own state folder; empty: no note can be kept.
  std::filesystem::path noteFolder;
  // Every name opened during this run, so a caller can tell a first open.
  std::vector<std::string> namesOpened;
  FileCalls calls = systemFileCalls();
  // Called once a file's new bytes are complete; the console passes it on to
  // its platform (Platform::filesChanged). Never throws.
  std::function<void()> filesChanged;
};

// Opens the file (name turned to upper case) for reading and writing; a
// missing file is created holding `bytesIfMissing`, all of them or, when the
// creation fails, none: it appears complete or not at all. Errors: 64 empty or
// overlong name, 5 record length outside 1 to 32735, 52 file number outside 1
// to 255, 55 file number in use, and the system's refusals (75 for a file that
// is read-only, for every user alike, or is no regular file).
void openRandomFile(RecordFiles& files, int fileNumber, std::string_view name, int recordLength,
                    std::string_view bytesIfMissing = {});

// Whether a file of this name was opened earlier in this run.
bool openedBefore(const RecordFiles& files, std::string_view name);

// Opens the file for replacement through the file writer
// (system/files/file_writer.h): the same checks as openRandomFile (a file
// that could not be opened for writing is refused the same way), then its
// bytes are copied to a new hidden file in the same folder and every record
// operation works on the copy. A car file that is a symbolic link is followed
// to the file it names, which is the one replaced. A missing file counts as
// empty. A signal to end cuts the copy short (QuitRequest).
void openReplacement(RecordFiles& files, int fileNumber, std::string_view name, int recordLength);

// Puts the copy in place of the file: flushed to disk, given the file's
// permissions and owner, renamed over it, and the rename flushed. Closes the
// file. Until the rename the old file is untouched; a failure before it, or a
// signal to end, leaves the old file as it was and removes the copy.
void commitReplacement(RecordFiles& files, int fileNumber);

// Replaces the file at `path` (not upper-cased; symbolic links followed) by
// one holding `bytes`, or what `produce` writes, all or nothing: the checks
// of a replacement, so a missing file is created and a read-only one or
// anything but a regular file refused (75). On any failure, and when a signal
// to end cuts it short (QuitRequest), the old file stays as it was.
void replaceWholeFile(RecordFiles& files, const std::filesystem::path& path, std::string_view bytes);
void replaceWholeFile(RecordFiles& files, const std::filesystem::path& path,
                      const std::function<void(FileWriter&)>& produce);

// A file opened for reading only, read a piece at a time at any position.
// The open never blocks: a FIFO, a device or a folder is refused at once.
struct FileReader {
  FileReader() = default;
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  ~FileReader();

  int descriptor = -1;
  std::string name;       // as the errors give it
  std::int64_t size = 0;  // the file's length when it was opened
  FileCalls calls = systemFileCalls();
};

// Opens the file at `path` (not upper-cased). Errors as for an open, 53 for
// a missing file, 75 for something that is no regular file.
FileReader openForReading(const std::filesystem::path& path);

// Reads into `bytes` from `position`; returns how many bytes came, fewer only
// at the end of the file. A failure is the system's file error.
std::size_t readAt(const FileReader& file, std::int64_t position, std::span<char> bytes);

// Closes the file before the reader ends; its size stays known. Windows
// replaces no file that is open, even by the program replacing it: a
// reading of a file ends before the file's new version takes its place.
void closeReader(FileReader& file);

// Views over consecutive slices of the buffer from byte 0, one per width.
// Error 52 for a file not open, 50 when the widths add up to more than the
// record length.
std::vector<FieldView> defineFields(RecordFiles& files, int fileNumber, std::span<const int> widths);

// The view's current bytes; empty once its file is closed.
std::string fieldText(const RecordFiles& files, const FieldView& view);

// Stores `text` left-aligned in the view's slice: its first bytes, blanks
// after it. Nothing happens for a view of a closed file.
void setField(RecordFiles& files, const FieldView& view, std::string_view text);

// The same rule over plain bytes: the first min(slice, text) bytes of `text`,
// then blanks (0x20) to the end of the slice.
void storeLeftAligned(std::span<char> slice, std::string_view text);

// Reads record `recordNumber` (rounded to the nearest whole number) into the
// buffer. Bytes past the end of the file read as zero bytes and the read
// counts as incomplete. Error 63 for a record number below 1 or whose byte
// position does not fit in 32 bits.
void getRecord(RecordFiles& files, int fileNumber, double recordNumber);

// Writes the whole buffer as record `recordNumber`; past the end of the file
// it extends the file (a gap reads as zero bytes).
void putRecord(RecordFiles& files, int fileNumber, double recordNumber);

// Flushes what was written to the file to the disk. A file open for
// replacement is flushed when it is committed.
void flushRecordFile(RecordFiles& files, int fileNumber);

// Writes the pieces into the open file in place, all of them or none, with a
// note kept in files.noteFolder meanwhile (console/files/write_note.h), and
// flushes the file; `noteLost` says why no note could be kept, if so. Called
// holding the file's lock. Errors as writeInPlace's.
void putInPlace(RecordFiles& files, int fileNumber, std::span<const PlacedBytes> pieces, std::string& noteLost);

// Whether a note of writes in place that were cut short is kept for the open
// file. Never throws for a file that is open.
bool noteKeptFor(const RecordFiles& files, int fileNumber);

// Completes, holding the file's lock, the note kept for the open file (as
// completeNote does).
NoteOutcome completeNoteFor(RecordFiles& files, int fileNumber);

// True unless the last getRecord found all the record's bytes; true right
// after opening.
bool endOfFile(const RecordFiles& files, int fileNumber);

// The record buffer, recordLength bytes.
std::span<char> recordBytes(RecordFiles& files, int fileNumber);
std::string_view recordBytes(const RecordFiles& files, int fileNumber);

// Complete records in the file: the whole part of its length / recordLength.
std::int64_t recordCount(const RecordFiles& files, int fileNumber);

// Closes every open file; with none open it does nothing. Writes go straight
// to the file, so nothing is left to write out; an uncommitted replacement
// copy is removed and its file stays as it was. filesChanged is called for a
// file written in place, as it is for a file created by an open and for a
// committed replacement.
void closeAllFiles(RecordFiles& files);

}  // namespace racetime
