#include "model/car_file.h"

#include <algorithm>
#include <span>
#include <utility>

#include "model/sample_cars.h"
#include "console/files/record_file.h"
#include "console/runtime_error.h"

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

}  // namespace

void openCarFile(RecordFiles& files) {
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
}

CarRead readCar(RecordFiles& files, int recordNumber) {
  return saying(kCarsUnreadable, [&] {
    getRecord(files, kCarFileNumber, recordNumber);
    return CarRead{decodeCarRecord(recordBytes(std::as_const(files), kCarFileNumber)),
                   endOfFile(files, kCarFileNumber)};
  });
}

std::int64_t carRecordCount(const RecordFiles& files) {
  return saying(kCarsUnreadable, [&] { return recordCount(files, kCarFileNumber); });
}

void writeRaceResult(RecordFiles& files, int car1Number, const CarRecord& car1, int car2Number,
                     const CarRecord& car2) {
  saying(kResultLost, [&] {
    openReplacement(files, kCarFileNumber, kCarFileName, kCarRecordLength);
    try {
      const auto put = [&](int recordNumber, const CarRecord& car) {
        const std::string record = encodeCarRecord(car);
        std::copy(record.begin(), record.end(), recordBytes(files, kCarFileNumber).begin());
        putRecord(files, kCarFileNumber, recordNumber);
      };
      put(car1Number, car1);
      put(car2Number, car2);
      commitReplacement(files, kCarFileNumber);
    } catch (...) {
      closeAllFiles(files);  // removes the copy; the old file is untouched
      throw;
    }
    closeAllFiles(files);
  });
}

}  // namespace racetime
