#pragma once
// The car file CARS.REF: one car per 116-byte record, records numbered from 1,
// nothing else in the file. Its life in a run: opened by the list, read a
// record at a time, and a race's result written back.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/car_record.h"
#include "system/files/file_lock.h"

namespace racetime {

struct RecordFiles;

constexpr int kCarFileNumber = 1;
constexpr std::string_view kCarFileName = "CARS.REF";

// How a race's result goes into the car file.
enum class ResultWriting {
  // A copy of the file with both records changed is put in its place: the
  // file holds both new records or neither.
  replaceFile,
  // The folder takes no new file (the user may not write it): the two
  // records are written in place, with a note of them kept meanwhile in the
  // user's state folder (console/files/write_note.h), so that a result cut
  // short is completed by the next program to open the file.
  inPlace,
};

// What the car file's waits and notes ask of the program around them.
struct CarFileCalls {
  // Called once when another program holds the car file's lock, before the
  // wait for it.
  std::function<void()> whenBusy;
  // How that wait is spent (console/lock_wait.h); empty: blocked in the
  // system.
  LockWaiter waitForLock;
  // A line for the user: a result cut short completed from its note, or a
  // result written in place without one.
  std::function<void(const std::string&)> tell;
};

// Said when a note of a result that was cut short has been completed, and
// when one no longer matched the file.
inline constexpr const char* kResultCompleted =
    "the result of a race that was cut short as it was written into CARS.REF is complete now";
inline constexpr const char* kNoteDropped =
    "a note of a race result cut short as it was written into CARS.REF no longer matches the file, which was "
    "changed since; the note is dropped";

// Opens CARS.REF in the current folder as file 1. When it is missing at the
// first open of the run it is created holding the sample cars; at a later
// open it is created empty. An existing file, even an empty one, is kept.
// A link that another user planted in a shared folder is refused (75).
// Before anything is read, a result that a writer cut short and left a note
// of is completed, holding the lock (waited for through `calls`). Returns how
// a result will be written: in place when the folder does not let this
// program put a new file in the car file's place.
ResultWriting openCarFile(RecordFiles& files, const CarFileCalls& calls = {});

struct CarRead {
  CarRecord car;
  bool endOfFile = true;  // fewer than 116 bytes were there; the rest read as zero
};

// Reads and decodes record `recordNumber` of the open car file.
CarRead readCar(RecordFiles& files, int recordNumber);

// Cars in the open car file: the whole part of its length / 116.
std::int64_t carRecordCount(const RecordFiles& files);

// A decided race: the two cars as they were loaded for it, and the winner.
struct RaceResult {
  int car1Number = 0;
  CarRecord car1;
  int car2Number = 0;
  CarRecord car2;
  bool car1Won = true;
};

enum class ResultRecorded {
  recorded,
  // A record no longer holds the car that raced (changed, moved, removed, or
  // the file is shorter now): nothing of the result was written.
  carFileChanged,
};

// Whether `now` is the car `raced` was loaded as: the same name, curve and
// transmission, bit for bit. Its counts may have changed.
bool sameCar(const CarRecord& now, const CarRecord& raced);

// Writes a race result back, holding the car file's lock all the while (when
// another program holds it, calls.whenBusy is called once and the write waits
// through calls.waitForLock for as long as it takes). Under the lock records
// car1Number and car2Number are
// read again; when each still holds its car, the winner's won and the
// loser's lost grow by 1 from what the file holds now (a count another
// program raised meanwhile is kept), and both records are written whole,
// car 1's first, every numeric field in the written form. Otherwise nothing
// is written. The file is closed at the end.
// replaceFile: a copy with both records is flushed and renamed over the
// file, so it holds both new records or neither, whatever happens on the
// way; its bytes end as writing the two records in place would leave them
// (the same number twice: car 2's record). inPlace: a note left by a writer
// cut short is completed first; then the two records are written into the
// file (in one write when they are neighbours), with a note of them kept
// until the file is flushed (when none can be kept, calls.tell says why). On
// a failure the RuntimeError is thrown; a replaced file then stays as it was.
ResultRecorded writeRaceResult(RecordFiles& files, const RaceResult& result, ResultWriting writing,
                               const CarFileCalls& calls = {});

}  // namespace racetime
