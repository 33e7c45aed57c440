#include "car_check.h"

#include <cmath>

#include "car_fields.h"
#include "car_text.h"

namespace racetime {

namespace {

std::string named(const CarField& field, float value) {
  return std::string(field.name) + " (" + numberText(value) + ")";
}

void checkCount(const CarRecord& car, const CarField& field, std::vector<std::string>& found) {
  const float value = numberOf(car, field.recordField);
  if (!std::isfinite(value)) found.push_back(named(field, value) + " is not a number of races");
  else if (value < 0) found.push_back(named(field, value) + " is negative");
  else if (std::trunc(value) != value) found.push_back(named(field, value) + " is not a whole number");
}

}  // namespace

std::vector<std::string> checkCar(const CarRecord& car) {
  std::vector<std::string> found;
  for (const char c : car.name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      found.push_back("the name \"" + nameText(car.name) + "\" holds control bytes");
      break;
    }
  }
  const float code = car.transCode;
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
    } else if (value == 0 && field.recordField >= k90MphField) {
      continue;
    } else if (previous) {
      const float before = numberOf(car, previous->recordField);
      if (std::isfinite(before) && before >= 0 && value < before)
        found.push_back(named(field, value) + " is below " + named(*previous, before));
    }
    previous = &field;
  }
  return found;
}

std::vector<Finding> checkCarFile(std::string_view bytes) {
  std::vector<Finding> findings;
  const std::size_t records = bytes.size() / kCarRecordLength;
  for (std::size_t n = 0; n < records; ++n)
    for (std::string& text : checkCar(decodeCarRecord(bytes.substr(n * kCarRecordLength, kCarRecordLength))))
      findings.push_back({static_cast<std::int64_t>(n + 1), std::move(text)});
  if (const std::size_t rest = bytes.size() % kCarRecordLength)
    findings.push_back({0, "ends with a partial record: " + std::to_string(rest) + " bytes after record " +
                               std::to_string(records) + ", which no list shows"});
  return findings;
}

}  // namespace racetime
