#include "model/car_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

#include "model/sample_cars.h"
#include "system/files/file_lock.h"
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
    if (!failure.fileName.empty() && failure.consequence.empty()) failure.consequence = consequence;
    throw;
  }
}

std::filesystem::path carFilePath(const RecordFiles& files) {
  return files.folder.empty() ? std::filesystem::path(kCarFileName) : files.folder / kCarFileName;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void putCar(RecordFiles& files, int recordNumber, const CarRecord& car) {
  const std::string record = encodeCarRecord(car);
  std::copy(record.begin(), record.end(), recordBytes(files, kCarFileNumber).begin());
  putRecord(files, kCarFileNumber, recordNumber);
}

CarRead readRecord(RecordFiles& files, int recordNumber) {
  getRecord(files, kCarFileNumber, recordNumber);
  return CarRead{decodeCarRecord(recordBytes(std::as_const(files), kCarFileNumber)), endOfFile(files, kCarFileNumber)};
}

// Reads both records of the open file again and, when each still holds its
// car, writes them with the result's counts added. False when not.
bool putResult(RecordFiles& files, const RaceResult& result) {
  const CarRead now1 = readRecord(files, result.car1Number);
  const CarRead now2 = readRecord(files, result.car2Number);
  if (now1.endOfFile || now2.endOfFile || !sameCar(now1.car, result.car1) || !sameCar(now2.car, result.car2))
    return false;
  CarRecord car1 = now1.car;
  CarRecord car2 = now2.car;
  (result.car1Won ? car1.won : car1.lost) += 1;
  (result.car1Won ? car2.lost : car2.won) += 1;
  putCar(files, result.car1Number, car1);
  putCar(files, result.car2Number, car2);
  return true;
}

}  // namespace

bool sameCar(const CarRecord& now, const CarRecord& raced) {
  if (now.name != raced.name || !sameBits(now.transCode, raced.transCode)) return false;
  for (std::size_t i = 0; i < now.curve.size(); ++i)
    if (!sameBits(now.curve[i], raced.curve[i])) return false;
  return true;
}

ResultWriting openCarFile(RecordFiles& files) {
  const bool firstOpen = !openedBefore(files, kCarFileName);
  try {
    openRandomFile(files, kCarFileNumber, kCarFileName, kCarRecordLength,
                   firstOpen ? std::string_view(sampleCarFileBytes()) : std::string_view());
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
                               const std::function<void()>& whenBusy) {
  return saying(kResultLost, [&] {
    FileLock lock;
    if (lockFile(carFilePath(files), lock, whenBusy) == LockOutcome::noFile) return ResultRecorded::carFileChanged;
    if (writing == ResultWriting::replaceFile)
      openReplacement(files, kCarFileNumber, kCarFileName, kCarRecordLength);
    else
      openRandomFile(files, kCarFileNumber, kCarFileName, kCarRecordLength);
    try {
      if (!putResult(files, result)) {
        closeAllFiles(files);  // a copy is removed; the file is untouched
        return ResultRecorded::carFileChanged;
      }
      if (writing == ResultWriting::replaceFile)
        commitReplacement(files, kCarFileNumber);
      else
        flushRecordFile(files, kCarFileNumber);
    } catch (...) {
      closeAllFiles(files);  // removes a copy; a replaced file is untouched
      throw;
    }
    closeAllFiles(files);
    return ResultRecorded::recorded;
  });
}

}  // namespace racetime
