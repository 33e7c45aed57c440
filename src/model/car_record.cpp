/*
 * Converts between the fixed-width bytes of a car record and CarRecord, and turns a transmission
 * code into its text. Decoding and encoding share the offsets below, which come from the table of
 * field widths, so a changed width moves both together and a field is read back from where it was
 * stored.
 */
#include "model/car_record.h"

#include <span>

#include "system/files/record_file.h"
#include "system/files/single_bytes.h"

namespace racetime {

namespace {

constexpr int kTransCodeOffset = recordFieldOffset(kTransCodeField);  // 95
constexpr int kWonOffset = recordFieldOffset(kWonField);              // 102
constexpr int kLostOffset = recordFieldOffset(kLostField);            // 109

// Field 0 is the name, so curve index 0 is field 1 at byte 25, and index 9 is field 10 at 25 + 9 x
// 7 = 88.
constexpr int curveOffset(int index) { return recordFieldOffset(1 + index); }

float numberAt(std::string_view record, int offset) { return bytesToSingle(record.substr(offset, 4)); }

// The single's 4 bytes at the start of its field; the record is all blanks
// before any field is stored, so the field's filler bytes are blank.
void storeNumber(std::string& record, int offset, float value) { writeSingleBytes(value, record.data() + offset); }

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
  std::string record(kCarRecordLength, ' ');
  storeLeftAligned(std::span<char>(record).first(kNameBytes), car.name);
  for (int i = 0; i < kCurveValues; ++i) storeNumber(record, curveOffset(i), car.curve[i]);
  storeNumber(record, kTransCodeOffset, car.transCode);
  storeNumber(record, kWonOffset, car.won);
  storeNumber(record, kLostOffset, car.lost);
  return record;
}

const char* transmissionText(float transCode) {
  static constexpr const char* kTexts[] = {"6/sp Manual", "5/sp Manual", "4/sp Manual", "3/sp Manual",
                                           "5/sp Auto",   "4/sp Auto",   "3/sp Auto"};
  // The comparison is exact, so 4.5 or a NaN matches no code and ends in null; 5 gives kTexts[4],
  // "5/sp Auto".
  for (int code = 1; code <= 7; ++code)
    if (transCode == static_cast<float>(code)) return kTexts[code - 1];
  return nullptr;
}

}  // namespace racetime
