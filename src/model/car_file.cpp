#include "model/car_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "model/sample_cars.h"
#include "system/files/file_lock.h"
#include "system/files/file_paths.h"
#include "system/files/folder_rights.h"
#include "system/files/record_file.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

constexpr const char* kCarsUnreadable = "so the cars cannot be read";
constexpr const char* kResultLost = "so the race result cannot be recorded";

// Runs `call`; a file error on its way to the report is told what it means
// to the user.
template <typename Call>
decltype(auto) saying(const char* consequence, Call&& call) {
  try {
    return call();
  } catch (RuntimeError& failure) {
    // Only an error that names a file gets the text, and a consequence set deeper down is kept.
    // The catch is by reference, so the bare throw passes on the changed object.
    if (!failure.fileName.empty() && failure.consequence.empty()) failure.consequence = consequence;
    throw;
  }
}

std::filesystem::path carFilePath(const RecordFiles& files) {
  return files.folder.empty() ? std::filesystem::path(kCarFileName) : files.folder / kCarFileName;
}

// Comparing bytes lets a NaN match itself and tells 0 from -0; == would do neither.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

CarRead readRecord(RecordFiles& files, int recordNumber) {
  getRecord(files, kCarFileNumber, recordNumber);
  return CarRead{decodeCarRecord(recordBytes(std::as_const(files), kCarFileNumber)), endOfFile(files, kCarFileNumber)};
}

// The two records of a result as the file holds them now and as the result
// leaves them, read again from the open file: the win and the loss added to
// the counts there. Nothing when a record no longer holds the car that raced.
struct ResultRecords {
  PlacedBytes car1;
  PlacedBytes car2;
};

std::optional<ResultRecords> resultRecords(RecordFiles& files, const RaceResult& result) {
  const auto placed = [&](int number, CarRead& read) {
    getRecord(files, kCarFileNumber, number);
    const std::string bytes(recordBytes(std::as_const(files), kCarFileNumber));
    read = CarRead{decodeCarRecord(bytes), endOfFile(files, kCarFileNumber)};
    return PlacedBytes{static_cast<std::int64_t>(number - 1) * kCarRecordLength, bytes, {}};
  };
  CarRead now1;
  CarRead now2;
  ResultRecords records{placed(result.car1Number, now1), placed(result.car2Number, now2)};
  if (now1.endOfFile || now2.endOfFile || !sameCar(now1.car, result.car1) || !sameCar(now2.car, result.car2))
    return std::nullopt;
  CarRecord car1 = now1.car;
  CarRecord car2 = now2.car;
  (result.car1Won ? car1.won : car1.lost) += 1;
  (result.car1Won ? car2.lost : car2.won) += 1;
  records.car1.after = encodeCarRecord(car1);
  records.car2.after = encodeCarRecord(car2);
  return records;
}

void putRecordBytes(RecordFiles& files, int recordNumber, const std::string& record) {
  std::copy(record.begin(), record.end(), recordBytes(files, kCarFileNumber).begin());
  putRecord(files, kCarFileNumber, recordNumber);
}

// Completes, holding the lock, a note of a result that a writer cut short:
// the open file is then as that writer would have left it.
void completeUnfinishedResult(RecordFiles& files, const CarFileCalls& calls) {
  const NoteOutcome outcome = completeNoteFor(files, kCarFileNumber);
  if (outcome != NoteOutcome::none && calls.tell)
    calls.tell(outcome == NoteOutcome::completed ? kResultCompleted : kNoteDropped);
}

}  // namespace

bool sameCar(const CarRecord& now, const CarRecord& raced) {
  if (now.name != raced.name || !sameBits(now.transCode, raced.transCode)) return false;
  // Curve values 9 and 10 count as well: a change in either makes it another car.
  for (std::size_t i = 0; i < now.curve.size(); ++i)
    if (!sameBits(now.curve[i], raced.curve[i])) return false;
  return true;
}

ResultWriting openCarFile(RecordFiles& files, const CarFileCalls& calls) {
  const bool firstOpen = !openedBefore(files, kCarFileName);
  try {
    // A link another user planted in a shared folder is refused here, at the
    // start, as every write of the file would refuse it (and as the system
    // itself declines to follow it where it protects such links).
    followLinks(carFilePath(files));
    openRandomFile(files, kCarFileNumber, kCarFileName, kCarRecordLength,
                   firstOpen ? std::string_view(sampleCarFileBytes()) : std::string_view());
    if (noteKeptFor(files, kCarFileNumber)) {
      FileLock lock;
      if (lockFile(carFilePath(files), lock, calls.whenBusy, std::nullopt, calls.waitForLock) == LockOutcome::locked)
        completeUnfinishedResult(files, calls);
    }
  } catch (RuntimeError& failure) {
    // The file is opened for writing too, as every race result goes into it.
    const bool cannotWrite =
        failure.errorNumber == error::permissionDenied || failure.errorNumber == error::diskWriteProtected;
    if (!failure.fileName.empty())
      failure.consequence = cannotWrite ? "so race results cannot be recorded" : kCarsUnreadable;
    throw;
  }
  return canReplaceInFolder(carFilePath(files)) ? ResultWriting::replaceFile : ResultWriting::inPlace;
}

CarRead readCar(RecordFiles& files, int recordNumber) {
  return saying(kCarsUnreadable, [&] { return readRecord(files, recordNumber); });
}

std::int64_t carRecordCount(const RecordFiles& files) {
  return saying(kCarsUnreadable, [&] { return recordCount(files, kCarFileNumber); });
}

ResultRecorded writeRaceResult(RecordFiles& files, const RaceResult& result, ResultWriting writing,
                               const CarFileCalls& calls) {
  return saying(kResultLost, [&] {
    FileLock lock;
    if (lockFile(carFilePath(files), lock, calls.whenBusy, std::nullopt, calls.waitForLock) == LockOutcome::noFile)
      return ResultRecorded::carFileChanged;
    if (writing == ResultWriting::replaceFile)
      openReplacement(files, kCarFileNumber, kCarFileName, kCarRecordLength);
    else
      openRandomFile(files, kCarFileNumber, kCarFileName, kCarRecordLength);
    try {
      if (writing == ResultWriting::inPlace) completeUnfinishedResult(files, calls);
      const std::optional<ResultRecords> records = resultRecords(files, result);
      if (!records) {
        closeAllFiles(files);  // a copy is removed; the file is untouched
        return ResultRecorded::carFileChanged;
      }
      if (writing == ResultWriting::replaceFile) {
        putRecordBytes(files, result.car1Number, records->car1.after);
        putRecordBytes(files, result.car2Number, records->car2.after);
        commitReplacement(files, kCarFileNumber);
      } else {
        const PlacedBytes pieces[] = {records->car1, records->car2};
        std::string noteLost;
        putInPlace(files, kCarFileNumber, pieces, noteLost);
        // Neighbours went in one write: a kill leaves both or neither.
        const bool oneWrite = std::abs(result.car1Number - result.car2Number) <= 1;
        if (!noteLost.empty() && !oneWrite && calls.tell)
          calls.tell("the result was written into CARS.REF in place without a note of it (" + noteLost +
                     "), so a kill as it was written could have left car 1's new count without car 2's");
      }
    } catch (...) {
      closeAllFiles(files);  // removes a copy; a replaced file is untouched
      throw;
    }
    closeAllFiles(files);
    return ResultRecorded::recorded;
  });
}

}  // namespace racetime
