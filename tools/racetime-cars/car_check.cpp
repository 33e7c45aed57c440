/*
 * Collects faults as message texts instead of stopping at the first, so an empty list means
 * nothing was found. checkCar judges one decoded record, with values read through the field table
 * and counts passed to a shared helper. checkFileLength works from the byte count alone and takes
 * its wording for records out of reach from unreachableRecords.
 */
#include "car_check.h"

#include <algorithm>
#include <cmath>

#include "car_fields.h"
#include "car_text.h"

namespace racetime {

namespace {

std::string named(const CarField& field, float value) {
  return std::string(field.name) + " (" + numberText(value) + ")";
}

// Reports at most one fault per count, so the order matters: NaN and infinity go first, and
// negative zero needs signbit because -0 < 0 is false. From 16777216 on, adding 1 to a float can
// give the same value back.
void checkCount(const CarRecord& car, const CarField& field, std::vector<std::string>& found) {
  const float value = numberOf(car, field.recordField);
  if (!std::isfinite(value))
    found.push_back(named(field, value) + " is not a number of races");
  else if (value < 0)
    found.push_back(named(field, value) + " is negative");
  else if (std::signbit(value))
    found.push_back(named(field, value) + " is a negative zero (set it to 0)");
  else if (std::trunc(value) != value)
    found.push_back(named(field, value) + " is not a whole number");
  else if (value >= static_cast<float>(kMaxCount))
    found.push_back(named(field, value) + " is " + std::to_string(kMaxCount) +
                    " or more, which a race can no longer raise");
}

}  // namespace

std::vector<std::string> checkCar(const CarRecord& car) {
  std::vector<std::string> found;
  for (const char c : car.name) {
    // Where char is signed, bytes from 128 up would be negative and pass for control bytes without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      found.push_back("the name \"" + nameText(car.name) + "\" holds control bytes");
      break;
    }
  }
  const float code = car.transCode;
  // Written as a negated condition so that NaN, which fails every comparison, is reported too.
  if (!(std::trunc(code) == code && code >= 1 && code <= 7))
    found.push_back("trans (" + numberText(code) + ") is not a transmission code from 1 to 7");
  checkCount(car, *findCarField("won"), found);
  checkCount(car, *findCarField("lost"), found);

  // Falling: a time below the one before it. The 90 and 100 mph times may be
  // 0 (no data) and are then left out.
  const CarField* previous = nullptr;
  for (const CarField& field : carFields()) {
    if (field.kind != FieldKind::time) continue;
    const float value = numberOf(car, field.recordField);
    if (std::isnan(value)) {
      found.push_back(std::string(field.name) + " is NaN");
    } else if (std::isinf(value)) {
      found.push_back(named(field, value) + " is infinite");
    } else if (value < 0) {
      found.push_back(named(field, value) + " is negative");
    } else if (std::signbit(value)) {
      found.push_back(named(field, value) + " is a negative zero (set it to 0)");
    } else if (value == 0 && field.recordField >= k90MphField) {
      // Leaves previous as it is: with no 90 mph time, the 100 mph time is compared with the 80
      // mph one.
      continue;
    } else if (previous) {
      const float before = numberOf(car, previous->recordField);
      // Equal times pass. A faulty time before this one is not compared, so it brings no second
      // message.
      if (std::isfinite(before) && before >= 0 && value < before)
        found.push_back(named(field, value) + " is below " + named(*previous, before));
    }
    previous = &field;
  }
  return found;
}

std::string unreachableRecords(std::int64_t first, std::int64_t last) {
  // Records 1 to 40000 become 32768 to 40000; with a last record of 32767 the range is empty.
  first = std::max(first, kReachableRecords + 1);
  if (first > last) return {};
  return (first == last ? "record " + std::to_string(first)
                        : "records " + std::to_string(first) + " to " + std::to_string(last)) +
         " cannot be raced in racetime, whose list stops at record " + std::to_string(kReachableRecords);
}

std::vector<std::string> checkFileLength(std::int64_t length) {
  std::vector<std::string> found;
  // Whole records only; the remainder is reported separately below.
  const std::int64_t records = length / kCarRecordLength;
  if (std::string text = unreachableRecords(1, records); !text.empty()) found.push_back(std::move(text));
  if (const std::int64_t rest = length % kCarRecordLength)
    found.push_back("ends with a partial record: " + std::to_string(rest) + " bytes after record " +
                    std::to_string(records) + ", which no list shows");
  return found;
}

}  // namespace racetime
