/*
 * Ties the fields the editor knows to their places in the record and the values they take, and
 * moves values between text and CarRecord. One constant table drives it: findCarField picks an
 * entry, whose kind decides how setCarField reads the text and whose record field number tells
 * numberOf and setNumber which member to use. Typed numbers end in setNumber, shown ones start at
 * numberOf, and withFields carries chosen fields of an edited car back into the record's original
 * bytes.
 */
#include "car_fields.h"

#include "car_text.h"

namespace racetime {

namespace {

// clang-format off
constexpr CarField kFields[] = {
    {"name", 0, FieldKind::name},       {"trans", kTransCodeField, FieldKind::transCode},
    {"won", kWonField, FieldKind::count}, {"lost", kLostField, FieldKind::count},
    {"t30", 1, FieldKind::time},        {"t40", 2, FieldKind::time},
    {"t50", 3, FieldKind::time},        {"t60", 4, FieldKind::time},
    {"t70", 5, FieldKind::time},        {"t80", 6, FieldKind::time},
    {"t90", 7, FieldKind::time},        {"t100", 8, FieldKind::time},
    {"c9", 9, FieldKind::kept},         {"c10", 10, FieldKind::kept},
};
// clang-format on

}  // namespace

std::span<const CarField> carFields() { return kFields; }

const CarField* findCarField(std::string_view name) {
  for (const CarField& field : kFields)
    if (field.name == name) return &field;
  return nullptr;
}

// Fields 1 to 10 are the curve values, stored from index 0: t30, field 1, is curve[0] and c10,
// field 10, is curve[9]. The name, field 0, must not come here, as it would index before the
// array.
float numberOf(const CarRecord& car, int recordField) {
  if (recordField == kTransCodeField) return car.transCode;
  if (recordField == kWonField) return car.won;
  if (recordField == kLostField) return car.lost;
  return car.curve[recordField - 1];
}

void setNumber(CarRecord& car, int recordField, float value) {
  if (recordField == kTransCodeField)
    car.transCode = value;
  else if (recordField == kWonField)
    car.won = value;
  else if (recordField == kLostField)
    car.lost = value;
  else
    car.curve[recordField - 1] = value;
}

bool setCarField(CarRecord& car, const CarField& field, std::string_view text, std::string& error) {
  if (field.kind == FieldKind::name) {
    const std::optional<std::string> name = parseName(text, error);
    if (!name) {
      error = quotedText(text) + " " + error;
      return false;
    }
    car.name = *name;
    return true;
  }
  std::optional<float> value;
  bool fits = false;
  switch (field.kind) {
    case FieldKind::transCode:
      value = parseExactWholeNumber(text, 1, 7);
      fits = value.has_value();
      error = "must be a transmission code, a whole number from 1 to 7";
      break;
    case FieldKind::count:
      value = parseExactWholeNumber(text, 0, kMaxCount);
      fits = value.has_value();
      error = "must be a whole number from 0 to " + std::to_string(kMaxCount);
      break;
    case FieldKind::time:
      value = parseNumber(text);
      fits = value && *value >= 0;
      error = "must be a number of seconds, 0 or more";
      break;
    case FieldKind::kept:
    case FieldKind::name:
      value = parseNumber(text);
      fits = value.has_value();
      error = "must be a number";
      break;
  }
  if (!fits) {
    // A number of the right form that a single cannot hold gets the more exact reason: 1e39 as a
    // time is said to overflow.
    if (const std::string range = singleRangeRefusal(text); !range.empty()) error = range;
    error = quotedText(text) + " " + error;
    return false;
  }
  // The switch worded the refusal before the outcome was used, so an accepted number has to clear
  // it.
  error.clear();
  setNumber(car, field.recordField, *value);
  return true;
}

bool setTypedCarField(CarRecord& car, const CarField& field, std::string_view text, std::string& error) {
  if (!setCarField(car, field, text, error)) return false;
  // -0 compares equal to 0, so this writes a plain 0 over either sign.
  if (field.kind != FieldKind::name && numberOf(car, field.recordField) == 0) setNumber(car, field.recordField, 0);
  return true;
}

std::string carFieldText(const CarRecord& car, const CarField& field) {
  if (field.kind == FieldKind::name) return nameText(car.name);
  return numberText(numberOf(car, field.recordField));
}

std::string withFields(std::string_view record, const CarRecord& car, std::span<const int> recordFields) {
  std::string bytes(record);
  const std::string written = encodeCarRecord(car);
  for (const int recordField : recordFields) {
    const auto offset = static_cast<std::size_t>(recordFieldOffset(recordField));
    const auto width = static_cast<std::size_t>(kRecordFieldWidths[static_cast<std::size_t>(recordField)]);
    // The bytes put in are as many as those taken out, so the offsets of the other fields stay
    // valid.
    bytes.replace(offset, width, written, offset, width);
  }
  return bytes;
}

}  // namespace racetime
