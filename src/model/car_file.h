#pragma once
// The car file CARS.REF: one car per 116-byte record, records numbered from 1,
// nothing else in the file. Its life in a run: opened by the list, read a
// record at a time, and a race's result written back.

#include <cstdint>
#include <string_view>

#include "model/car_record.h"

namespace racetime {

struct RecordFiles;

constexpr int kCarFileNumber = 1;
constexpr std::string_view kCarFileName = "CARS.REF";

// Opens CARS.REF in the current folder as file 1. When it is missing at the
// first open of the run it is created holding the sample cars; at a later
// open it is created empty. An existing file, even an empty one, is kept.
void openCarFile(RecordFiles& files);

struct CarRead {
  CarRecord car;
  bool endOfFile = true;  // fewer than 116 bytes were there; the rest read as zero
};

// Reads and decodes record `recordNumber` of the open car file.
CarRead readCar(RecordFiles& files, int recordNumber);

// Cars in the open car file: the whole part of its length / 116.
std::int64_t carRecordCount(const RecordFiles& files);

// Writes a race result back: car 1 as record car1Number, then car 2 as record
// car2Number, each whole, and closes the file. The file is replaced as a
// whole (a copy with both records written, flushed, renamed over it), so it
// holds either both new records or neither, whatever happens on the way; its
// bytes end as writing the two records in place would leave them (the same
// number twice: car 2's record; a number past the end extends the file). On a
// failure the old file stays as it was and the RuntimeError is thrown.
void writeRaceResult(RecordFiles& files, int car1Number, const CarRecord& car1, int car2Number,
                     const CarRecord& car2);

}  // namespace racetime
