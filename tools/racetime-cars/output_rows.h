#pragma once
// The editor's outputs for other programs: rows of named fields, written as
// JSON (an array of objects, one a line) or as CSV (a header row of the
// field names, then one row each). Each kind of row is made by one function,
// so JSON and CSV name its fields alike, in snake_case. A number of the car
// file that is no number (NaN, infinite) and a time that means "no data" are
// null in JSON and an empty cell in CSV.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "model/car_record.h"
#include "output_form.h"

namespace racetime {

using OutputRow = nlohmann::ordered_json;

// The forms names take: in CSV as the editor shows them (control bytes as
// \xNN, as export writes them), in JSON in UTF-8, whose strings escape the
// control characters.
enum class TextForm { csv, json };

// A number as JSON holds it: the shortest decimal form of `value` (a whole
// number without a point), null for NaN and the infinities.
OutputRow numberValue(double value);

// A car as list shows it: record, name, trans, trans_text (null for a code
// of no transmission), won, lost, t30 to t100 (t90 and t100 null when 0:
// no data), c9, c10.
OutputRow carRow(std::size_t record, const CarRecord& car, TextForm form);

// A problem check found: the record and the car's name, both null for a
// problem of the file as a whole, and the problem in words.
OutputRow problemRow(std::optional<std::size_t> record, const CarRecord* car, const std::string& problem,
                     TextForm form);

// A row as JSON on one line, bytes that are no UTF-8 replaced by U+FFFD.
std::string jsonText(const OutputRow& row);

// A row's cells as CSV, line end included; null as an empty cell.
std::string csvLine(const OutputRow& row);

// The row's field names as a CSV header row, line end included.
std::string csvHeaderLine(const OutputRow& row);

// Rows written as they come: for JSON "[", then one object a line, and "]"
// at the end; for CSV the header row of `example`'s fields, then a row each.
class RowWriter {
 public:
  RowWriter(std::ostream& out, OutputForm form, const OutputRow& example);
  void add(const OutputRow& row);
  // Closes the JSON array (with no line end after it); nothing for CSV.
  void end();

 private:
  std::ostream& out_;
  OutputForm form_;
  bool first_ = true;
};

}  // namespace racetime
