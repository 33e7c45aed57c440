#pragma once
// Cars as CSV: a header row of field names (name, trans, won, lost, t30 ...
// t100, c9, c10), then one row a car, in UTF-8, with names in their shown
// form (control bytes as \xNN) and numbers in the shortest form that reads
// back as the same single. Exporting a file and importing the result gives
// back the same bytes, for records in the program's written form whose
// values the editor takes.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "model/car_record.h"

namespace racetime {

// The longest cell and the longest row an import reads: far more than any
// car needs (a name in its shown form takes at most 100 bytes), and little
// enough that a file of any length is read in a few kilobytes.
constexpr std::size_t kMaxCsvCellBytes = 1024;
constexpr std::size_t kMaxCsvRowBytes = 16 * 1024;

// The header row, line end included.
std::string csvHeader();

// The car's row, line end included.
std::string csvRow(const CarRecord& car);

// The header, then a row for each car.
std::string exportCsv(std::span<const CarRecord> cars);

// One cell as written: quoted with " (inner quotes doubled) when it holds a
// comma, a quote or a line break, or begins or ends with a blank.
std::string csvCell(std::string_view text);

// What an import would refuse in the car's row, as "FIELD: why", or an
// empty text when it would take the row.
std::string importRefusal(const CarRecord& car);

// Where an import reads its bytes: fills the start of `bytes` and returns how
// many it gave, 0 at the end.
using CsvSource = std::function<std::size_t(std::span<char> bytes)>;

// Reads CSV as a spreadsheet writes it, a row at a time: cells separated by
// commas, rows by LF or CR LF, a cell quoted with " when it holds commas,
// quotes (doubled) or line breaks; a byte order mark at the start is
// skipped. The header names each column once, in any order; every field must
// be there. Blank lines are skipped. Numbers may stand between blanks. Each
// row's car goes to `take` as a record in the written form (116 bytes) as
// soon as the row is read. Returns an empty text when every row was taken,
// otherwise "line N: ..." for the first fault (a line ending in CR alone, a
// cell or row longer than the limits above, a quote out of place, a wrong
// value); the records given before it are then to be thrown away.
// With CsvEnd::afterLineEnd the last row must end with a line end, as every
// row a program writes does: an input that ends inside a row (a pipe whose
// writer was stopped part way) is refused, "line N: ... cut short".
enum class CsvEnd { anywhere, afterLineEnd };
std::string importCsv(const CsvSource& source, const std::function<void(std::string_view record)>& take,
                      CsvEnd end = CsvEnd::anywhere);

struct CsvImport {
  std::string records;  // the cars as records in the written form, 116 bytes each
  std::string error;    // empty when every row was taken; otherwise "line N: ..."
};

// The same over a text in memory; `records` is empty when anything was wrong.
CsvImport importCsv(std::string_view text);

}  // namespace racetime
