#pragma once
// Cars as CSV: a header row of field names (name, trans, won, lost, t30 ...
// t100, c9, c10), then one row a car, in UTF-8, with names in their shown
// form (control bytes as \xNN) and numbers in the shortest form that reads
// back as the same single. Exporting a file and importing the result gives
// back the same bytes, for records in the program's written form whose
// values the editor takes.

#include <span>
#include <string>
#include <string_view>

#include "model/car_file.h"

namespace racetime {

std::string exportCsv(std::span<const CarRecord> cars);

// One cell as written: quoted with " (inner quotes doubled) when it holds a
// comma, a quote or a line break, or begins or ends with a blank.
std::string csvCell(std::string_view text);

struct CsvImport {
  std::string records;  // the cars as records in the written form, 116 bytes each
  std::string error;    // empty when every row was taken; otherwise "line N: ..."
};

// Reads CSV as a spreadsheet writes it: cells separated by commas, rows by
// LF or CR LF, a cell quoted with " when it holds commas, quotes (doubled) or
// line breaks; a byte order mark at the start is skipped. The header names
// each column once, in any order; every field must be there. Blank lines are
// skipped. Numbers may stand between blanks. Nothing is taken when any row
// or cell is wrong: `records` is then empty.
CsvImport importCsv(std::string_view text);

}  // namespace racetime
