/*
 * Turns cars and problems into ordered rows of named fields and writes those as JSON or CSV.
 * carRow and problemRow set the same keys in the same order on each call, so a header made from an
 * example row fits the rows that follow. RowWriter writes its opening on construction, so build it
 * where the output should start, then call add for each row and end once.
 */
#include "output_rows.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "car_csv.h"
#include "car_fields.h"
#include "car_text.h"

namespace racetime {

namespace {

// The largest whole number a double holds exactly, and so JSON's integers.
constexpr double kLargestExactWhole = 9007199254740992.0;

std::string nameIn(std::string_view nameBytes, TextForm form) {
  return form == TextForm::csv ? nameText(nameBytes) : nameUtf8(nameBytes);
}

// A value of the car file in its shortest form as a single.
OutputRow singleValue(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Widening the single directly would show its rounding: 14.2f becomes 14.199999809265137 as a
  // double. Going through the text "14.2" keeps it 14.2.
  return numberValue(std::strtod(numberText(value).c_str(), nullptr));
}

std::string cellOf(const OutputRow& value) {
  if (value.is_null()) return "";
  // Strings are taken out bare, since dump would add JSON quotes and escapes.
  if (value.is_string()) return csvCell(value.get<std::string>());
  return value.dump();
}

}  // namespace

OutputRow numberValue(double value) {
  if (!std::isfinite(value)) return nullptr;
  // Negative zero stays a double, because an integer would lose its sign.
  if (value == std::floor(value) && std::fabs(value) <= kLargestExactWhole && !(value == 0 && std::signbit(value)))
    return static_cast<std::int64_t>(value);
  return value;
}

OutputRow carRow(std::size_t record, const CarRecord& car, TextForm form) {
  OutputRow row;
  row["record"] = record;
  row["name"] = nameIn(car.name, form);
  row["trans"] = singleValue(car.transCode);
  const char* text = transmissionText(car.transCode);
  row["trans_text"] = text ? OutputRow(text) : OutputRow(nullptr);
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::name || field.kind == FieldKind::transCode) continue;
    const float value = numberOf(car, field.recordField);
    // Only the times from 90 mph up read 0 as no data; a 0 in t60 stays 0.
    const bool noData = field.kind == FieldKind::time && field.recordField >= k90MphField && value == 0;
    row[std::string(field.name)] = noData ? OutputRow(nullptr) : singleValue(value);
  }
  return row;
}

OutputRow problemRow(std::optional<std::size_t> record, const CarRecord* car, const std::string& problem,
                     TextForm form) {
  OutputRow row;
  row["record"] = record ? OutputRow(*record) : OutputRow(nullptr);
  row["name"] = car ? OutputRow(nameIn(car->name, form)) : OutputRow(nullptr);
  row["problem"] = problem;
  return row;
}

std::string jsonText(const OutputRow& row) {
  // The replace handler matters: dump's default throws on bytes that are not UTF-8.
  return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string csvLine(const OutputRow& row) {
  std::string line;
  for (auto value = row.begin(); value != row.end(); ++value)
    line += (value == row.begin() ? "" : ",") + cellOf(*value);
  return line + "\n";
}

std::string csvHeaderLine(const OutputRow& row) {
  std::string line;
  for (auto value = row.begin(); value != row.end(); ++value) line += (value == row.begin() ? "" : ",") + value.key();
  return line + "\n";
}

RowWriter::RowWriter(std::ostream& out, OutputForm form, const OutputRow& example) : out_(out), form_(form) {
  if (form_ == OutputForm::json)
    out_ << "[";
  else
    out_ << csvHeaderLine(example);
}

// The separator goes before each object, so no comma trails the last one.
void RowWriter::add(const OutputRow& row) {
  if (form_ == OutputForm::json)
    out_ << (first_ ? "\n" : ",\n") << jsonText(row);
  else
    out_ << csvLine(row);
  first_ = false;
}

void RowWriter::end() {
  // With no rows added this gives "[]" on one line.
  if (form_ == OutputForm::json) out_ << (first_ ? "]" : "\n]");
}

}  // namespace racetime
