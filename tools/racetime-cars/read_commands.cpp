// The commands that read the car file and change nothing: list, show,
// export and check.

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "car_check.h"
#include "car_csv.h"
#include "car_fields.h"
#include "car_file_rewrite.h"
#include "car_text.h"
#include "commands.h"
#include "output_rows.h"
#include "system/files/file_paths.h"
#include "system/files/path_text.h"

namespace racetime {

namespace {

// Gives show a phrase for an unknown code, where the list table prints the number in parentheses
// instead.
std::string transText(float code) {
  const char* text = transmissionText(code);
  return text ? text : "no transmission of that code";
}

// The filler bytes after a number's four, in hexadecimal ("41 42 20"), or
// an empty text when they are blanks, as the program writes them.
std::string fillerText(std::string_view record, const CarField& field) {
  // The field's offset points at its four value bytes, so the three filler bytes start at offset +
  // 4.
  const std::string_view filler = record.substr(static_cast<std::size_t>(recordFieldOffset(field.recordField)) + 4, 3);
  if (filler == "   ") return {};
  std::string bytes;
  for (const char c : filler) {
    char hex[4];
    // Four chars hold a space, two digits and the terminator. Without the cast, a byte such as
    // 0xE9 could be a negative char and print as FFFFFFE9, cut short by the buffer.
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
    bytes += hex;
  }
  // Drops the space in front of the first byte: " 41 42 20" becomes "41 42 20".
  return bytes.substr(1);
}

// Writes one line a car, numbered from 1, and no heading when there are no cars. The 0-60 column
// is curve[3], as the curve starts at 30 mph and goes up by 10: 30, 40, 50, 60.
void listTable(Editor& editor, const CarFileReading& file) {
  if (file.count()) editor.out << "   #  NAME                       TRANS            WON   LOST   0-60\n";
  forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
    const CarRecord car = decodeCarRecord(record);
    const char* text = transmissionText(car.transCode);
    editor.out << padLeft(std::to_string(n), 4) << "  " << padRight(nameText(car.name), 25) << "  "
               << padRight(text ? text : "(" + numberText(car.transCode) + ")", 13) << "  "
               << padLeft(numberText(car.won), 5) << "  " << padLeft(numberText(car.lost), 5) << "  "
               << padLeft(numberText(car.curve[3]), 5) << "\n";
    checkOutput(editor);
  });
}

// Callers use this only when they write rows, so the table form does not reach it and JSON can
// stand for the rest.
TextForm textFormOf(OutputForm form) { return form == OutputForm::csv ? TextForm::csv : TextForm::json; }

}  // namespace

// Table and row output both finish before the notices about an empty file or a partial last record
// are told. Neither notice changes the rows: an empty file still gives a CSV header or an empty
// JSON array.
void listCars(Editor& editor, OutputForm form) {
  const CarFileReading file = openCars(editor);
  if (form == OutputForm::table) {
    listTable(editor, file);
  } else {
    // The blank car serves only for its field names, which make the CSV header; its values are
    // never written.
    RowWriter rows(editor.out, form, carRow(0, CarRecord{}, textFormOf(form)));
    forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
      rows.add(carRow(n, decodeCarRecord(record), textFormOf(form)));
      checkOutput(editor);
    });
    rows.end();
    // RowWriter::end leaves the line open after "]", while each CSV row already ends its own.
    if (form == OutputForm::json) editor.out << "\n";
  }
  if (file.count() == 0) tell(editor, shownPath(editor.file) + " holds no cars");
  if (file.partialBytes())
    tell(editor, shownPath(editor.file) + " ends with a partial record of " + std::to_string(file.partialBytes()) +
                     " bytes, not listed");
}

// Keeps the raw record beside the decoded car, because the filler bytes are read from the record
// itself. Any form but JSON gets the labelled lines.
void showCar(Editor& editor, const std::string& number, OutputForm form) {
  const CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  const std::string record = recordOf(file, n);
  const CarRecord car = decodeCarRecord(record);
  if (form == OutputForm::json) {
    OutputRow shown = carRow(n, car, TextForm::json);
    // Made an object from the start, so a car whose fillers are all blank shows {} and not null.
    OutputRow fillers = OutputRow::object();
    for (const CarField& field : carFields())
      if (field.kind != FieldKind::name && !fillerText(record, field).empty())
        fillers[std::string(field.name)] = fillerText(record, field);
    shown["fillers"] = fillers;
    editor.out << jsonText(shown) << "\n";
    return;
  }
  const auto line = [&](const std::string& label, const std::string& value) {
    editor.out << padRight(label, 16) << value << "\n";
  };
  line("record", std::to_string(n));
  line("name", nameText(car.name));
  line("trans", numberText(car.transCode) + " (" + transText(car.transCode) + ")");
  line("won", numberText(car.won));
  line("lost", numberText(car.lost));
  // Takes only the times and the kept fields, in the order of carFields; the name, code, won and
  // lost are written above.
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::time) {
      // The speed is the field name without its first letter, so t30 is labelled "t30 (30 mph)".
      const std::string speed = std::string(field.name.substr(1));
      // The same test as in carRow, but here the 0 stays visible with "(no data)" after it, where
      // a row has null.
      const bool noData = field.recordField >= k90MphField && numberOf(car, field.recordField) == 0;
      line(std::string(field.name) + " (" + speed + " mph)", carFieldText(car, field) + (noData ? " (no data)" : ""));
    } else if (field.kind == FieldKind::kept) {
      line(std::string(field.name) + " (kept)", carFieldText(car, field));
    }
  }
  for (const CarField& field : carFields())
    if (field.kind != FieldKind::name && !fillerText(record, field).empty())
      line("filler of " + std::string(field.name), fillerText(record, field));
}

// An empty name or "-" writes to the editor's output, anything else to a file. The order counts:
// the refusals come first, then the car file is opened, and only then is the CSV's rewrite
// started, so a refused name or a car file that fails to open leaves no rewrite begun.
void exportCars(Editor& editor, const std::string& csvFile) {
  const bool toFile = !csvFile.empty() && csvFile != "-";
  const std::filesystem::path csvPath = pathFromText(csvFile);
  if (toFile && sameFile(csvPath, editor.file))
    failWith(kExitBadCommand,
             terminalSafe(csvFile) + " is the car file: the CSV would take the place of its cars; name another file");
  if (toFile && namesHiddenFile(csvFile)) failWith(kExitBadCommand, terminalSafe(csvFile) + ": " + kHiddenNameRefusal);
  const CarFileReading file = openCars(editor);
  // Also the switch for write below: it holds a value only when the export goes to a file.
  std::optional<Rewrite> csv;
  if (toFile) csv = startRewrite(editor, csvPath, kExportWrite);
  const auto write = [&](const std::string& text) {
    if (csv) {
      put(*csv, text);
      return;
    }
    editor.out << text;
    checkOutput(editor);
  };
  // A value the editor does not take (a NaN, a code of 9) comes out as it is,
  // but would not go back in: the first such row is said now rather than at
  // the import.
  std::string refusal;
  write(csvHeader());
  forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
    const CarRecord car = decodeCarRecord(record);
    write(csvRow(car));
    if (refusal.empty()) {
      const std::string why = importRefusal(car);
      if (!why.empty()) refusal = "line " + std::to_string(n + 1) + ": " + why;
    }
  });
  // Comes after the last record, so that the rewrite is finished only with all rows put into it,
  // and before the notices that follow an export.
  if (csv) finish(*csv);
  if (file.partialBytes())
    tell(editor, "the partial record at the end of " + shownPath(editor.file) + " (" +
                     std::to_string(file.partialBytes()) + " bytes) is not exported");
  if (!refusal.empty())
    tell(editor, "warning: importing this would be refused at " + refusal + "; racetime-cars check shows what to mend");
}

// Reports the problems of each car in record order, then those of the file's length, and counts
// both kinds in found. The count decides the closing message and the exit code: kExitDone for
// none, kExitFailed for one or more.
int checkCars(Editor& editor, OutputForm form) {
  const CarFileReading file = openCars(editor);
  std::optional<RowWriter> rows;
  // JSON wraps the problems in an object with the file and the car count. This part must be
  // written before the RowWriter is made, since its constructor puts out the "[" that follows
  // "problems":.
  if (form == OutputForm::json)
    editor.out << "{\"file\":" << jsonText(editor.file.string()) << ",\"cars\":" << file.count() << ",\"problems\":";
  // Left empty for the table form, which the code below takes as the sign to write plain
  // sentences. The example row gives CSV its header even when no problem is found.
  if (form != OutputForm::table) rows.emplace(editor.out, form, problemRow(1, nullptr, "", textFormOf(form)));
  std::size_t found = 0;
  forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
    const CarRecord car = decodeCarRecord(record);
    for (const std::string& text : checkCar(car)) {
      if (rows)
        rows->add(problemRow(n, &car, text, textFormOf(form)));
      else
        editor.out << "record " << n << " " << quotedName(car) << ": " << text << "\n";
      ++found;
    }
  });
  for (const std::string& text : checkFileLength(file.file.size)) {
    // A problem of the length belongs to no car, so record and name are null in JSON and empty
    // cells in CSV.
    if (rows)
      rows->add(problemRow(std::nullopt, nullptr, text, textFormOf(form)));
    else
      editor.out << shownPath(editor.file) << ": " << text << "\n";
    ++found;
  }
  // The array has to be closed before the "}" of the object around it.
  if (rows) rows->end();
  if (form == OutputForm::json) editor.out << "}\n";
  tell(editor, shownPath(editor.file) + ": " + std::to_string(file.count()) +
                   (file.count() == 1 ? " car, " : " cars, ") +
                   (found == 0   ? "nothing found"
                    : found == 1 ? "1 problem found"
                                 : std::to_string(found) + " problems found"));
  return found == 0 ? kExitDone : kExitFailed;
}

}  // namespace racetime
