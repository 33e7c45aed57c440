/*
 * Does the reading, replacing and locking of the car file for the editor's commands, and turns
 * file errors into CommandFailure. A command that changes the file takes lockForChange first, then
 * opens the file with openCars, starts a Rewrite, puts the bytes in file order and calls finish;
 * until that last step the old car file stands. The file layer's calls run inside reading or
 * writing, which name the path when a RuntimeError comes out. completeUnfinishedResult takes the
 * lock by itself and holds it only until it returns.
 */
#include "car_file_rewrite.h"

#include <optional>
#include <ostream>

#include "car_check.h"
#include "car_text.h"
#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_paths.h"
#include "system/files/write_note.h"
#include "system/process/broken_pipes.h"

namespace racetime {

void failWith(int status, const std::string& message) { throw CommandFailure{status, message}; }

std::string shownPath(const std::filesystem::path& path) { return terminalSafe(path.string()); }

void checkOutput(const Editor& editor) {
  if (!editor.out) failWith(kExitFailed, outputClosed(editor) ? "" : "cannot write to standard output");
}

// A negative descriptor means there is none to ask, and the output then counts as not closed.
bool outputClosed(const Editor& editor) { return editor.outDescriptor >= 0 && readerGone(editor.outDescriptor); }

void completeUnfinishedResult(Editor& editor) {
  if (editor.files.noteFolder.empty()) return;
  const int look = openFile(editor.file, OpenFor::reading);
  if (look < 0) return;  // the command itself says what is wrong with the file
  // This first look is made without the lock, so a command on a file with no note kept does not
  // wait here for another program.
  const bool kept = noteKeptFor(editor.files.noteFolder, look);
  closeDescriptor(look);
  if (!kept) return;
  const FileLock lock = lockForChange(editor);
  const std::string cutShort = "a race result that was cut short as it was written into " + shownPath(editor.file);
  // Only a regular file keeps a note: opened as the list opens it.
  const int file = openFile(editor.file, OpenFor::readingAndWriting);
  // Failing to open the file for writing is only told, so a command that just reads can still go
  // on; an error out of completeNote ends the command.
  if (file < 0) {
    tell(editor, "cannot complete " + cutShort + ": " + systemReason(errno));
    return;
  }
  NoteOutcome outcome = NoteOutcome::none;
  try {
    outcome = completeNote(editor.files.calls, file, editor.file.string(), editor.files.noteFolder);
  } catch (const RuntimeError& error) {
    closeDescriptor(file);
    failWith(kExitFailed, "cannot complete " + cutShort + ": " + reasonOf(error));
  }
  closeDescriptor(file);
  if (outcome == NoteOutcome::completed)
    tell(editor, "the result of a race that was cut short as it was written into " + shownPath(editor.file) +
                     " is complete now");
  else if (outcome == NoteOutcome::dropped)
    tell(editor, "a note of a race result cut short as it was written into " + shownPath(editor.file) +
                     " no longer matches the file, which was changed since; the note is dropped");
}

std::string reasonOf(const RuntimeError& error) {
  return error.reason.empty() ? "error " + std::to_string(error.errorNumber) : terminalSafe(error.reason);
}

CarFileReading openCars(const Editor& editor) {
  const std::string hint = editor.missingHint.empty() ? " (racetime-cars new makes one)" : editor.missingHint;
  return CarFileReading{reading(
                            editor.file, [&] { return openForReading(editor.file); }, hint),
                        editor.file};
}

std::string recordOf(const CarFileReading& cars, std::size_t number) {
  std::string record(kRecordLength, '\0');
  // Records count from 1 and lie end to end, so record 3 starts at byte 2 * 116 = 232. The number
  // must be at least 1, or the subtraction wraps round.
  const std::size_t got = reading(
      cars.path, [&] { return readAt(cars.file, static_cast<std::int64_t>((number - 1) * kRecordLength), record); });
  if (got < kRecordLength)
    failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
  return record;
}

CarRecord carOf(const CarFileReading& cars, std::size_t number) { return decodeCarRecord(recordOf(cars, number)); }

Rewrite startRewrite(Editor& editor, const std::filesystem::path& path, const WriteOptions& options) {
  Rewrite rewrite(editor, path);
  writing(path, [&] { rewrite.writer.start(path, path.string(), options); });
  return rewrite;
}

void put(Rewrite& rewrite, std::string_view bytes) {
  writing(rewrite.path, [&] { rewrite.writer.write(bytes); });
}

void finish(Rewrite& rewrite) {
  writing(rewrite.path, [&] { rewrite.writer.complete(); });
}

void finish(Rewrite& rewrite, CarFileReading& cars) {
  closeReader(cars.file);
  finish(rewrite);
}

// Copies in pieces of up to 512 records, so the memory used does not grow with the file: 100,000
// bytes go as 59,392 and then 40,608. The range need not begin or end on a record, and an empty
// one copies nothing.
void copyBytes(const CarFileReading& cars, std::int64_t begin, std::int64_t end, Rewrite& rewrite) {
  std::string piece(kRecordsAPiece * kRecordLength, '\0');
  while (begin < end) {
    const std::span<char> bytes =
        std::span<char>(piece).first(static_cast<std::size_t>(std::min<std::int64_t>(end - begin, piece.size())));
    const std::size_t got = reading(cars.path, [&] { return readAt(cars.file, begin, bytes); });
    // A short read means the file ends before the range asked for. Stopping here leaves the new
    // version unfinished, rather than putting it in place with bytes missing.
    if (got < bytes.size())
      failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
    put(rewrite, std::string_view(bytes.data(), got));
    begin += static_cast<std::int64_t>(got);
  }
}

// Takes no lock itself: for a change that must not overwrite another program's, the caller holds
// the lock from before `cars` was opened.
void rewriteRecord(Editor& editor, CarFileReading& cars, std::size_t number, std::string_view record) {
  Rewrite rewrite = startRewrite(editor, editor.file);
  const auto at = static_cast<std::int64_t>((number - 1) * kRecordLength);
  copyBytes(cars, 0, at, rewrite);
  put(rewrite, record);
  // In a file of four records, 464 bytes, replacing record 2 copies bytes 0 to 116, puts the new
  // record and copies 232 to 464. Going on to the file's size, not to the last whole record, keeps
  // a partial record at the end too.
  copyBytes(cars, at + static_cast<std::int64_t>(kRecordLength), cars.file.size, rewrite);
  finish(rewrite, cars);
}

void tell(Editor& editor, const std::string& message) { editor.err << "racetime-cars: " << message << "\n"; }

FileLock lockForChange(Editor& editor) {
  FileLock lock;
  LockOutcome outcome = LockOutcome::noFile;
  try {
    outcome = lockFile(
        editor.file, lock,
        [&] {
          tell(editor, shownPath(editor.file) + " is being changed by another program; waiting up to " +
                           std::to_string(kLockPatience.count()) + " seconds");
        },
        kLockPatience);
  } catch (const RuntimeError& error) {
    failWith(kExitFailed, "cannot lock " + shownPath(editor.file) + ": " + reasonOf(error) + "; nothing changed");
  }
  // Of the outcomes, only a timeout ends the command; with noFile the lock object is returned all
  // the same, and the missing file is left for the caller to meet.
  if (outcome == LockOutcome::timedOut)
    failWith(kExitFailed, shownPath(editor.file) + " was still being changed by another program after " +
                              std::to_string(kLockPatience.count()) + " seconds; nothing changed, try again");
  return lock;
}

std::string quotedName(const CarRecord& car) { return "\"" + nameText(car.name) + "\""; }

std::size_t recordNumber(const std::string& text, const CarFileReading& file, const Editor& editor) {
  // The upper bound of 2^40 keeps byte offsets far inside 64 bits: 2^40 * 116 is about 1.3e14.
  const std::optional<long long> number = parseWholeNumber(text, 1, 1LL << 40);
  if (!number)
    failWith(kExitBadCommand, "\"" + terminalSafe(text) + "\" is no record number: a whole number from 1 up");
  if (static_cast<unsigned long long>(*number) > file.count())
    failWith(kExitFailed, "there is no record " + text + ": " + shownPath(editor.file) + " holds " +
                              std::to_string(file.count()) + (file.count() == 1 ? " car" : " cars"));
  return static_cast<std::size_t>(*number);
}

void refusePartialRecord(const Editor& editor, const CarFileReading& file) {
  // With 250 bytes, two records end at 232 and 18 bytes are left over; a record added at 250 would
  // be read from 232 on and come out shifted.
  if (file.partialBytes())
    failWith(kExitFailed, shownPath(editor.file) + " ends with a partial record of " +
                              std::to_string(file.partialBytes()) +
                              " bytes, after which no new record would line up (racetime-cars check tells more)");
}

void warnAbout(Editor& editor, std::size_t number, const CarRecord& car) {
  // These remarks do not stop the command; a car with several gets a line for each.
  for (const std::string& text : checkCar(car)) tell(editor, "warning: record " + std::to_string(number) + ": " + text);
}

void warnIfUnreachable(Editor& editor, std::size_t first, std::size_t last) {
  const std::string text = unreachableRecords(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last));
  if (!text.empty()) tell(editor, "warning: " + text);
}

}  // namespace racetime
