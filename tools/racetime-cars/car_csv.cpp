#include "car_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "car_fields.h"
#include "car_text.h"

namespace racetime {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// As much as a standard I/O buffer: a file or a pipe is read in a few such
// pieces, and a text of a few cars takes one.
constexpr std::size_t kReadPiece = 8 * 1024;

// The CSV's bytes as the rows take them, a piece of the source at a time.
struct CsvBytes {
  const CsvSource& source;
  // Bytes from `at` to `end` are read and not yet taken; the rest of the
  // piece is not filled first.
  std::unique_ptr<char[]> piece{new char[kReadPiece]};
  std::size_t at = 0;
  std::size_t end = 0;
  bool finished = false;
  std::int64_t line = 1;

  // Makes at least `count` bytes ready unless the source ends first; returns
  // how many are ready.
  std::size_t ready(std::size_t count) {
    while (end - at < count && !finished) {
      // What is not yet taken goes to the front, and the source fills in
      // behind it.
      std::memmove(piece.get(), piece.get() + at, end - at);
      end -= at;
      at = 0;
      const std::size_t got = source(std::span<char>(piece.get() + end, kReadPiece - end));
      if (got == 0) finished = true;
      end += got;
    }
    return end - at;
  }
  // The next byte, or -1 at the end.
  int peek() { return ready(1) ? static_cast<unsigned char>(piece[at]) : -1; }
  void skip() { ++at; }
};

struct Row {
  std::int64_t line = 0;  // where the row starts
  std::vector<std::string> cells;
  bool lineEnded = false;  // by a line end rather than the end of the text
};

std::string lineText(std::int64_t line) { return "line " + std::to_string(line) + ": "; }

// What the cell at `index` holds, for a message: its field once the header
// has named the columns, otherwise its place.
std::string cellName(std::span<const CarField* const> columns, std::size_t index) {
  if (index < columns.size()) return std::string(columns[index]->name) + ": ";
  return "cell " + std::to_string(index + 1) + ": ";
}

// One row read a byte at a time, within the limits of a cell and a row.
struct RowReader {
  CsvBytes& in;
  Row& row;
  std::span<const CarField* const> columns;
  std::string& error;
  std::size_t rowBytes = 0;
  bool cellStarted = false;  // anything read into the current cell

  bool fault(std::int64_t line, const std::string& message) {
    error = lineText(line) + message;
    return false;
  }
  // Takes the next byte into the row's count; false past the limits.
  bool take() {
    in.skip();
    return ++rowBytes <= kMaxCsvRowBytes;
  }
  bool rowTooLong() {
    return fault(row.line,
                 "a row of more than " + std::to_string(kMaxCsvRowBytes) + " bytes; a car's row takes far fewer");
  }
  bool add(char c) {
    std::string& text = row.cells.back();
    text += c;
    return text.size() <= kMaxCsvCellBytes;
  }
  bool cellTooLong() {
    return fault(row.line, cellName(columns, row.cells.size() - 1) + "a cell of more than " +
                               std::to_string(kMaxCsvCellBytes) + " bytes, starting " + quotedStart(row.cells.back()) +
                               "...");
  }

  // A cell in quotes, from its opening quote to just after its closing one.
  bool quotedCell() {
    const std::int64_t quoteLine = in.line;
    if (!take()) return rowTooLong();
    for (;;) {
      const int q = in.peek();
      if (q < 0) return fault(quoteLine, "a quoted cell is never closed");
      if (!take()) return rowTooLong();
      if (q == '"') {
        if (in.peek() != '"') break;
        if (!take()) return rowTooLong();
      }
      if (q == '\n') ++in.line;
      if (!add(static_cast<char>(q))) return cellTooLong();
    }
    const int after = in.peek();
    if (after >= 0 && after != ',' && after != '\n' && after != '\r')
      return fault(in.line, "text after the closing quote of a cell");
    cellStarted = true;
    return true;
  }

  // The row's cells, up to its line end or the end of the text.
  bool cells() {
    for (;;) {
      const int c = in.peek();
      if (c < 0) return true;
      if (c == '"' && !cellStarted) {
        if (!quotedCell()) return false;
        continue;
      }
      if (c == '"') return fault(in.line, "a quote inside a cell that does not start with one");
      if (!take()) return rowTooLong();
      if (c == ',') {
        row.cells.emplace_back();
        cellStarted = false;
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && in.peek() != '\n')
          return fault(in.line,
                       "a line ends in CR alone, as in old Mac files; save the file with LF or CR LF line ends");
        if (c == '\r' && !take()) return rowTooLong();
        ++in.line;
        row.lineEnded = true;
        return true;
      } else {
        if (!add(static_cast<char>(c))) return cellTooLong();
        cellStarted = true;
      }
    }
  }
};

// Reads the next row, blank lines skipped. False at the end of the text, and
// at a fault, with `error` set.
bool readRow(CsvBytes& in, Row& row, std::span<const CarField* const> columns, std::string& error) {
  for (;;) {
    if (in.peek() < 0) return false;
    row.line = in.line;
    row.cells.assign(1, std::string());
    row.lineEnded = false;
    RowReader reader{in, row, columns, error};
    if (!reader.cells()) return false;
    const bool blank = row.cells.size() == 1 && row.cells[0].empty() && !reader.cellStarted;
    if (!blank) return true;
  }
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The columns the header names, or an error.
bool readHeader(const Row& header, std::vector<const CarField*>& columns, std::string& error) {
  const std::string where = lineText(header.line);
  for (const std::string& name : header.cells) {
    const CarField* field = findCarField(trimmed(name));
    if (!field) {
      error = where + "no field is called " + quotedText(trimmed(name)) +
              "; the columns are name, trans, won, lost, t30 to t100, c9 and c10";
      return false;
    }
    for (const CarField* other : columns) {
      // Comparing pointers is enough, as findCarField returns addresses within one fixed table.
      if (other == field) {
        error = where + "the column " + std::string(field->name) + " twice";
        return false;
      }
    }
    columns.push_back(field);
  }
  // Unknown and repeated names are refused above, so passing this test means the columns are
  // exactly the table's fields in some order, and importCsv sets every field of a car.
  for (const CarField& field : carFields()) {
    bool present = false;
    for (const CarField* column : columns) present = present || column == &field;
    if (!present) {
      error = where + "no column " + std::string(field.name);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string csvCell(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csvHeader() {
  std::string text;
  for (const CarField& field : carFields()) text += (text.empty() ? "" : ",") + std::string(field.name);
  return text + '\n';
}

std::string csvRow(const CarRecord& car) {
  std::string text;
  for (const CarField& field : carFields()) {
    // Compares addresses instead of testing for an empty text as csvHeader does: the name comes
    // first and may be empty, and the comma after it would then be lost.
    if (&field != &carFields().front()) text += ',';
    text += csvCell(carFieldText(car, field));
  }
  return text + '\n';
}

std::string exportCsv(std::span<const CarRecord> cars) {
  std::string text = csvHeader();
  for (const CarRecord& car : cars) text += csvRow(car);
  return text;
}

std::string importRefusal(const CarRecord& car) {
  // A row's cells read back as the import reads them; the CSV's quoting
  // gives back each cell's text as it was.
  CarRecord again;
  // Sends each field's text through setCarField into a car that is then dropped, stopping at the
  // first refusal. A NaN time, for one, is written as "NaN", which parseNumber refuses.
  for (const CarField& field : carFields()) {
    std::string error;
    if (!setCarField(again, field, carFieldText(car, field), error)) return std::string(field.name) + ": " + error;
  }
  return {};
}

std::string importCsv(const CsvSource& source, const std::function<void(std::string_view record)>& take, CsvEnd end) {
  CsvBytes in{source};
  if (in.ready(kByteOrderMark.size()) >= kByteOrderMark.size() &&
      std::string_view(in.piece.get(), kByteOrderMark.size()) == kByteOrderMark)
    in.at += kByteOrderMark.size();
  std::string error;
  Row row;
  std::vector<const CarField*> columns;
  if (!readRow(in, row, columns, error)) {
    return error.empty() ? "line 1: no header row (name,trans,won,lost,t30,...,t100,c9,c10)" : error;
  }
  const auto cutShort = [&] {
    return lineText(row.line) + "the input ends inside this row, before its line end: it was cut short";
  };
  if (end == CsvEnd::afterLineEnd && !row.lineEnded) return cutShort();
  if (!readHeader(row, columns, error)) return error;
  while (readRow(in, row, columns, error)) {
    if (end == CsvEnd::afterLineEnd && !row.lineEnded) return cutShort();
    const std::string where = lineText(row.line);
    if (row.cells.size() != columns.size())
      return where + std::to_string(row.cells.size()) + " cells, the header has " + std::to_string(columns.size());
    CarRecord car;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const CarField& field = *columns[c];
      const std::string_view value =
          field.kind == FieldKind::name ? std::string_view(row.cells[c]) : trimmed(row.cells[c]);
      if (!setCarField(car, field, value, error)) return where + std::string(field.name) + ": " + error;
    }
    take(encodeCarRecord(car));
  }
  return error;
}

CsvImport importCsv(std::string_view text) {
  CsvImport result;
  // Each call eats the front of `text`; once that is empty the count is 0, which ends the import.
  const CsvSource source = [&text](std::span<char> bytes) {
    const std::size_t count = std::min(bytes.size(), text.size());
    text.copy(bytes.data(), count);
    text.remove_prefix(count);
    return count;
  };
  result.error = importCsv(source, [&](std::string_view record) { result.records += record; });
  if (!result.error.empty()) result.records.clear();
  return result;
}

}  // namespace racetime
