#include "car_csv.h"

#include <optional>
#include <vector>

#include "car_fields.h"

namespace racetime {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Row {
  int line = 0;  // where the row starts
  std::vector<std::string> cells;
};

// Splits the text into rows of cells; false with `error` for a quote out of
// place or never closed.
bool splitRows(std::string_view text, std::vector<Row>& rows, std::string& error) {
  int line = 1;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Row row;
    row.line = line;
    row.cells.emplace_back();
    bool rowDone = false;
    bool cellStarted = false;  // anything read into the current cell
    while (pos < text.size() && !rowDone) {
      const char c = text[pos];
      if (c == '"' && !cellStarted) {
        const int quoteLine = line;
        ++pos;
        for (;;) {
          if (pos >= text.size()) {
            error = "line " + std::to_string(quoteLine) + ": a quoted cell is never closed";
            return false;
          }
          if (text[pos] == '"') {
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
              row.cells.back() += '"';
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          if (text[pos] == '\n') ++line;
          row.cells.back() += text[pos++];
        }
        if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
          error = "line " + std::to_string(line) + ": text after the closing quote of a cell";
          return false;
        }
        cellStarted = true;
        continue;
      }
      if (c == '"') {
        error = "line " + std::to_string(line) + ": a quote inside a cell that does not start with one";
        return false;
      }
      if (c == ',') {
        row.cells.emplace_back();
        cellStarted = false;
      } else if (c == '\n' || (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')) {
        if (c == '\r') ++pos;
        ++line;
        rowDone = true;
      } else {
        row.cells.back() += c;
        cellStarted = true;
      }
      ++pos;
    }
    const bool blank = row.cells.size() == 1 && row.cells[0].empty() && !cellStarted;
    if (!blank) rows.push_back(std::move(row));
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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

std::string exportCsv(std::span<const CarRecord> cars) {
  std::string text;
  for (const CarField& field : carFields()) text += (text.empty() ? "" : ",") + std::string(field.name);
  text += '\n';
  for (const CarRecord& car : cars) {
    bool first = true;
    for (const CarField& field : carFields()) {
      if (!first) text += ',';
      first = false;
      text += csvCell(carFieldText(car, field));
    }
    text += '\n';
  }
  return text;
}

CsvImport importCsv(std::string_view text) {
  CsvImport result;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<Row> rows;
  if (!splitRows(text, rows, result.error)) return result;
  if (rows.empty()) {
    result.error = "line 1: no header row (name,trans,won,lost,t30,...,t100,c9,c10)";
    return result;
  }

  const Row& header = rows.front();
  std::vector<const CarField*> columns;
  for (const std::string& name : header.cells) {
    const CarField* field = findCarField(trimmed(name));
    if (!field) {
      result.error = "line " + std::to_string(header.line) + ": no field is called \"" + std::string(trimmed(name)) +
                     "\"; the columns are name, trans, won, lost, t30 to t100, c9 and c10";
      return result;
    }
    for (const CarField* other : columns) {
      if (other == field) {
        result.error = "line " + std::to_string(header.line) + ": the column " + std::string(field->name) + " twice";
        return result;
      }
    }
    columns.push_back(field);
  }
  for (const CarField& field : carFields()) {
    bool present = false;
    for (const CarField* column : columns) present = present || column == &field;
    if (!present) {
      result.error = "line " + std::to_string(header.line) + ": no column " + std::string(field.name);
      return result;
    }
  }

  std::string records;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const std::string where = "line " + std::to_string(row.line) + ": ";
    if (row.cells.size() != columns.size()) {
      result.error = where + std::to_string(row.cells.size()) + " cells, the header has " +
                     std::to_string(columns.size());
      return result;
    }
    CarRecord car;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const CarField& field = *columns[c];
      const std::string_view value = field.kind == FieldKind::name ? std::string_view(row.cells[c]) : trimmed(row.cells[c]);
      std::string error;
      if (!setCarField(car, field, value, error)) {
        result.error = where + std::string(field.name) + ": " + error;
        return result;
      }
    }
    records += encodeCarRecord(car);
  }
  result.records = std::move(records);
  return result;
}

}  // namespace racetime
