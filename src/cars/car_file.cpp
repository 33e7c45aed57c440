/*
 * Converts between the fixed-length records of the car file and CarRecord, and carries whole
 * records between that file and its callers through one console file number. A read brings a
 * record into the file's buffer and decodes it there; a race result goes the opposite way, into a
 * replacement that takes the old file's place only when committed. openCarFile has to come before
 * readCar and carRecordCount. File errors pass through with a consequence added for the user.
 */
#include "cars/car_file.h"

#include <algorithm>
#include <span>
#include <utility>

#include "cars/sample_cars.h"
#include "console/console.h"

namespace racetime {

namespace {

constexpr int kTransCodeOffset = carFieldOffset(kTransCodeField);  // 95
constexpr int kWonOffset = carFieldOffset(kWonField);              // 102
constexpr int kLostOffset = carFieldOffset(kLostField);            // 109

// Field 0 is the name, so curve[0] is field 1.
constexpr int curveOffset(int index) { return carFieldOffset(1 + index); }

// Only the first 4 bytes of a field hold the number: transCode starts at 95 and won at 102, so 3
// of its 7 bytes are not decoded.
float numberAt(std::string_view record, int offset) { return bytesToSingle(record.substr(offset, 4)); }

void storeNumber(std::string& record, int offset, float value) {
  storeLeftAligned(std::span<char>(record).subspan(offset, kNumericFieldBytes), singleToBytes(value));
}

constexpr const char* kCarsUnreadable = "so the cars cannot be read";
constexpr const char* kResultLost = "so the race result cannot be recorded";

// Runs `call`; a file error on its way to the report is told what it means
// to the user.
template <typename Call>
decltype(auto) saying(const char* consequence, Call&& call) {
  try {
    return call();
  } catch (RuntimeError& failure) {
    // A consequence set deeper down is kept, and an error without a file name gets none, as
    // plainWords gives no line for it.
    if (!failure.fileName.empty() && failure.consequence.empty()) failure.consequence = consequence;
    throw;
  }
}

}  // namespace

CarRecord decodeCarRecord(std::string_view record) {
  CarRecord car;
  car.name.assign(record.substr(0, kNameBytes));
  for (int i = 0; i < kCurveValues; ++i) car.curve[i] = numberAt(record, curveOffset(i));
  car.transCode = numberAt(record, kTransCodeOffset);
  car.won = numberAt(record, kWonOffset);
  car.lost = numberAt(record, kLostOffset);
  return car;
}

std::string encodeCarRecord(const CarRecord& car) {
  // Starting from blanks leaves a space in any byte that no field fills.
  std::string record(kCarRecordLength, ' ');
  storeLeftAligned(std::span<char>(record).first(kNameBytes), car.name);
  for (int i = 0; i < kCurveValues; ++i) storeNumber(record, curveOffset(i), car.curve[i]);
  storeNumber(record, kTransCodeOffset, car.transCode);
  storeNumber(record, kWonOffset, car.won);
  storeNumber(record, kLostOffset, car.lost);
  return record;
}

void openCarFile(Console& console) {
  const bool firstOpen = !openedBefore(console, kCarFileName);
  try {
    openRandomFile(console, kCarFileNumber, kCarFileName, kCarRecordLength,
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

CarRead readCar(Console& console, int recordNumber) {
  return saying(kCarsUnreadable, [&] {
    getRecord(console, kCarFileNumber, recordNumber);
    return CarRead{decodeCarRecord(recordBytes(std::as_const(console), kCarFileNumber)),
                   endOfFile(console, kCarFileNumber)};
  });
}

std::int64_t carRecordCount(const Console& console) {
  return saying(kCarsUnreadable, [&] { return recordCount(console, kCarFileNumber); });
}

void writeRaceResult(Console& console, int car1Number, const CarRecord& car1, int car2Number,
                     const CarRecord& car2) {
  saying(kResultLost, [&] {
    openReplacement(console, kCarFileNumber, kCarFileName, kCarRecordLength);
    try {
      const auto put = [&](int recordNumber, const CarRecord& car) {
        const std::string record = encodeCarRecord(car);
        std::copy(record.begin(), record.end(), recordBytes(console, kCarFileNumber).begin());
        putRecord(console, kCarFileNumber, recordNumber);
      };
      // Both results go into the replacement before the commit, so a failure between the two puts
      // cannot leave one car updated and the other not.
      put(car1Number, car1);
      put(car2Number, car2);
      commitReplacement(console, kCarFileNumber);
    } catch (...) {
      closeAllFiles(console);  // removes the copy; the old file is untouched
      throw;
    }
    // Closes the car file as well, so openCarFile has to run again before the next readCar.
    closeAllFiles(console);
  });
}

}  // namespace racetime
