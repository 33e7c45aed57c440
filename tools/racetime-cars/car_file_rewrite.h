#pragma once
// What the editor's commands share: the car file read a record at a time, a
// new version of a file written a piece at a time and put in place at the
// end, the car file's lock, and the words the commands use for both. File
// errors on the way end the command as a CommandFailure that names the file
// and the reason.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commands.h"
#include "model/car_record.h"
#include "system/files/file_lock.h"
#include "system/files/file_writer.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {

constexpr auto kRecordLength = static_cast<std::size_t>(kCarRecordLength);

[[noreturn]] void failWith(int status, const std::string& message);

std::string shownPath(const std::filesystem::path& path);

// Data that standard output no longer takes: the command ends at once, with
// status 1, quietly when a pipe's reader has gone.
void checkOutput(const Editor& editor);

// Why a file operation failed, in the file layer's plain words ("read-only
// file", "no space left on device").
std::string reasonOf(const RuntimeError& error);

// Runs `call`; a file error on the way ends the command as "cannot read
// PATH: reason".
template <typename Call>
decltype(auto) reading(const std::filesystem::path& path, Call&& call, const std::string& missingHint = "") {
  try {
    return call();
  } catch (const RuntimeError& error) {
    if (error.errorNumber == error::fileNotFound)
      failWith(kExitFailed, "cannot read " + shownPath(path) + ": no such file" + missingHint);
    failWith(kExitFailed, "cannot read " + shownPath(path) + ": " + reasonOf(error));
  }
}

// The same for a write: "cannot write PATH: reason; nothing changed". An
// export into a pipe or a FIFO whose reader has gone ends quietly, as
// command-line filters end.
template <typename Call>
decltype(auto) writing(const std::filesystem::path& path, Call&& call) {
  try {
    return call();
  } catch (const RuntimeError& error) {
    if (error.systemError == EPIPE) failWith(kExitFailed, "");
    failWith(kExitFailed, "cannot write " + shownPath(path) + ": " + reasonOf(error) + "; nothing changed");
  }
}

// The car file, read a record at a time: its complete records, then any
// partial one. Nothing but the record at hand is held in memory.
struct CarFileReading {
  FileReader file;
  std::filesystem::path path;
  std::size_t count() const { return static_cast<std::size_t>(file.size) / kRecordLength; }
  std::size_t partialBytes() const { return static_cast<std::size_t>(file.size) % kRecordLength; }
};

CarFileReading openCars(const Editor& editor);

// Record `number` (from 1) of the file.
std::string recordOf(const CarFileReading& cars, std::size_t number);

CarRecord carOf(const CarFileReading& cars, std::size_t number);

// Calls `each(number, record)` for the records `first` to `last`, read many
// at a time.
constexpr std::size_t kRecordsAPiece = 512;
template <typename Each>
void forEachRecord(const CarFileReading& cars, std::size_t first, std::size_t last, Each&& each) {
  std::string piece(kRecordsAPiece * kRecordLength, '\0');
  for (std::size_t number = first; number <= last;) {
    const std::size_t records = std::min(kRecordsAPiece, last - number + 1);
    const std::span<char> bytes = std::span<char>(piece).first(records * kRecordLength);
    const std::size_t got = reading(
        cars.path, [&] { return readAt(cars.file, static_cast<std::int64_t>((number - 1) * kRecordLength), bytes); });
    if (got < bytes.size())
      failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
    for (std::size_t i = 0; i < records; ++i, ++number)
      each(number, std::string_view(piece).substr(i * kRecordLength, kRecordLength));
  }
}

// A new version of a file, written a piece at a time through the file writer
// and put in its place at the end; dropped unfinished (a failure, a signal to
// end), it leaves the file as it was.
struct Rewrite {
  Rewrite(const Editor& editor, const std::filesystem::path& file)
      : caught(std::make_unique<EndSignalsCaught>()), writer(editor.files.calls), path(file) {}
  // While a write is under way, a signal to end cuts it short in order (its
  // hidden file removed) and ends the editor afterwards; outside one it ends
  // the editor at once, as there is nothing to finish.
  std::unique_ptr<EndSignalsCaught> caught;
  FileWriter writer;
  std::filesystem::path path;
};

// The car file: a regular file, replaced whole. An export may also go to a
// terminal, a pipe or a device, written directly.
constexpr WriteOptions kExportWrite{.stopsAtEndSignal = true};

Rewrite startRewrite(Editor& editor, const std::filesystem::path& path, const WriteOptions& options = kCarFileWrite);

void put(Rewrite& rewrite, std::string_view bytes);

void finish(Rewrite& rewrite);
// The car file's new version in place of the one `cars` read, which is let
// go first (Windows replaces no open file; its size stays known).
void finish(Rewrite& rewrite, CarFileReading& cars);

// Copies the car file's bytes from `begin` to `end` into the rewrite.
void copyBytes(const CarFileReading& cars, std::int64_t begin, std::int64_t end, Rewrite& rewrite);

// The car file with record `number` replaced by `record` (or left out when
// `record` is empty), every other byte as it was.
void rewriteRecord(Editor& editor, CarFileReading& cars, std::size_t number, std::string_view record);

// A message on standard error: "racetime-cars: message".
void tell(Editor& editor, const std::string& message);

// The car file's lock, taken before a command that changes the file reads it
// and held until it has written it, so that programs changing the file at
// the same time take turns and none writes over another's change. Another
// program (racetime writing a result, another racetime-cars) holds it only
// while it writes; after kLockPatience the command gives up.
FileLock lockForChange(Editor& editor);

std::string quotedName(const CarRecord& car);

// A record number as typed: a whole number from 1 (status 2 otherwise) that
// names a record of the file (status 1 otherwise).
std::size_t recordNumber(const std::string& text, const CarFileReading& file, const Editor& editor);

// Adding at the end needs the records to end where the file does.
void refusePartialRecord(const Editor& editor, const CarFileReading& file);

void warnAbout(Editor& editor, std::size_t number, const CarRecord& car);

// Said when records `first` to `last` were written past the ones racetime
// reaches.
void warnIfUnreachable(Editor& editor, std::size_t first, std::size_t last);

}  // namespace racetime
