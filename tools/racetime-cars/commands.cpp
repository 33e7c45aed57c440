#include "commands.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>

#include "car_check.h"
#include "car_csv.h"
#include "car_fields.h"
#include "car_text.h"
#include "model/car_file.h"
#include "model/car_record.h"
#include "model/ladder_derivation.h"
#include "model/sample_cars.h"
#include "console/runtime_error.h"
#include "console/files/file_paths.h"
#include "console/files/file_writer.h"

namespace racetime {

namespace {

constexpr auto kRecordLength = static_cast<std::size_t>(kCarRecordLength);

[[noreturn]] void failWith(int status, const std::string& message) { throw CommandFailure{status, message}; }

std::string shownPath(const std::filesystem::path& path) { return terminalSafe(path.string()); }

// Why a file operation failed, in the file layer's plain words ("read-only
// file", "no space left on device").
std::string reasonOf(const RuntimeError& error) {
  return error.reason.empty() ? "error " + std::to_string(error.errorNumber) : terminalSafe(error.reason);
}

// The car file's bytes: its complete records, then any partial one.
struct CarFileBytes {
  std::string bytes;
  std::size_t count() const { return bytes.size() / kRecordLength; }
  std::size_t partialBytes() const { return bytes.size() % kRecordLength; }
  std::string_view record(std::size_t number) const {  // from 1
    return std::string_view(bytes).substr((number - 1) * kRecordLength, kRecordLength);
  }
  CarRecord car(std::size_t number) const { return decodeCarRecord(record(number)); }
};

std::string readFile(const std::filesystem::path& path, const std::string& missingHint = "") {
  try {
    return readWholeFile(path);
  } catch (const RuntimeError& error) {
    if (error.errorNumber == error::fileNotFound)
      failWith(kExitFailed, "cannot read " + shownPath(path) + ": no such file" + missingHint);
    failWith(kExitFailed, "cannot read " + shownPath(path) + ": " + reasonOf(error));
  }
}

CarFileBytes loadCarFile(const Editor& editor) {
  return CarFileBytes{readFile(editor.file, " (racetime-cars new makes one)")};
}

// A car file is replaced whole; an export may also go to a terminal, a pipe
// or a device, written directly. A signal to end cuts either short.
void writeFile(Editor& editor, const std::filesystem::path& path, std::string_view bytes, bool carFile) {
  try {
    if (carFile) replaceWholeFile(editor.files, path, bytes);
    else writeWholeFile(path, path.string(), bytes, WriteOptions{.stopsAtEndSignal = true}, editor.files.calls);
  } catch (const RuntimeError& error) {
    failWith(kExitFailed, "cannot write " + shownPath(path) + ": " + reasonOf(error) + "; nothing changed");
  }
}

void saveCarFile(Editor& editor, const CarFileBytes& file) { writeFile(editor, editor.file, file.bytes, true); }

void tell(Editor& editor, const std::string& message) { editor.err << "racetime-cars: " << message << "\n"; }

std::string quotedName(const CarRecord& car) { return "\"" + nameText(car.name) + "\""; }

// A record number as typed: a whole number from 1 (status 2 otherwise) that
// names a record of the file (status 1 otherwise).
std::size_t recordNumber(const std::string& text, const CarFileBytes& file, const Editor& editor) {
  const std::optional<long long> number = parseWholeNumber(text, 1, 1LL << 40);
  if (!number)
    failWith(kExitBadCommand, "\"" + terminalSafe(text) + "\" is no record number: a whole number from 1 up");
  if (static_cast<unsigned long long>(*number) > file.count())
    failWith(kExitFailed, "there is no record " + text + ": " + shownPath(editor.file) + " holds " +
                              std::to_string(file.count()) + (file.count() == 1 ? " car" : " cars"));
  return static_cast<std::size_t>(*number);
}

// Adding at the end needs the records to end where the file does.
void refusePartialRecord(const Editor& editor, const CarFileBytes& file) {
  if (file.partialBytes())
    failWith(kExitFailed, shownPath(editor.file) + " ends with a partial record of " +
                              std::to_string(file.partialBytes()) +
                              " bytes, after which no new record would line up (racetime-cars check tells more)");
}

void warnAbout(Editor& editor, std::size_t number, const CarRecord& car) {
  for (const std::string& text : checkCar(car))
    tell(editor, "warning: record " + std::to_string(number) + ": " + text);
}

std::string transText(float code) {
  const char* text = transmissionText(code);
  return text ? text : "no transmission of that code";
}

std::string jsonNumber(float value) {
  if (std::isfinite(value)) return numberText(value);
  return "\"" + numberText(value) + "\"";
}

// Display columns of UTF-8 text: one per character (the PC characters are
// each one column wide).
std::size_t columnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

std::string padded(const std::string& text, std::size_t columns) {
  const std::size_t used = columnsOf(text);
  return text + std::string(used < columns ? columns - used : 0, ' ');
}

std::string padLeft(const std::string& text, std::size_t columns) {
  return std::string(text.size() < columns ? columns - text.size() : 0, ' ') + text;
}

// "KEY=VALUE,KEY=VALUE" split at the commas and the first "=" of each.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& list, const std::string& option) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos)
      failWith(kExitBadCommand, option + ": \"" + terminalSafe(item) + "\" is not SPEED=SECONDS");
    pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  if (pairs.empty()) failWith(kExitBadCommand, option + ": no times given");
  return pairs;
}

void setLadderFromTimes(CarRecord& car, const std::string& times) {
  std::vector<int> given;
  for (const auto& [speed, seconds] : pairsOf(times, "--times")) {
    const CarField* field = findCarField("t" + speed);
    if (!field || field->kind != FieldKind::time)
      failWith(kExitBadCommand, "--times: \"" + terminalSafe(speed) + "\" is no rung: 30, 40, ... 100 (mph)");
    for (const int other : given)
      if (other == field->field) failWith(kExitBadCommand, "--times: " + speed + " mph twice");
    given.push_back(field->field);
    std::string error;
    if (!setCarField(car, *field, seconds, error)) failWith(kExitBadCommand, "--times: " + speed + ": " + error);
  }
}

void setLadderFromRoadTest(CarRecord& car, const std::string& roadTest) {
  std::vector<PublishedTime> published;
  for (const auto& [range, seconds] : pairsOf(roadTest, "--road-test")) {
    const std::optional<float> speed = range.starts_with("0-") ? parseNumber(range.substr(2)) : std::nullopt;
    if (!speed || !(*speed > 0))
      failWith(kExitBadCommand, "--road-test: \"" + terminalSafe(range) + "\" is not 0-SPEED, such as 0-60 (mph)");
    const std::optional<float> time = parseNumber(seconds);
    if (!time || !(*time > 0))
      failWith(kExitBadCommand, "--road-test: " + terminalSafe(range) + ": \"" + terminalSafe(seconds) +
                                    "\" is not a number of seconds above 0");
    published.push_back({*speed, *time});
  }
  try {
    const std::array<double, kLadderRungs> rungs = deriveLadder(published);
    for (int k = 0; k < kLadderRungs; ++k) car.curve[static_cast<std::size_t>(k)] = static_cast<float>(rungs[k]);
  } catch (const std::invalid_argument& e) {
    failWith(kExitBadCommand, std::string("--road-test: ") + e.what());
  }
}

std::string ladderText(const CarRecord& car) {
  std::string text;
  for (const CarField& field : carFields())
    if (field.kind == FieldKind::time) text += " " + std::string(field.name) + "=" + carFieldText(car, field);
  return text;
}

}  // namespace

void listCars(Editor& editor, bool json) {
  const CarFileBytes file = loadCarFile(editor);
  if (json) {
    editor.out << "[";
    for (std::size_t n = 1; n <= file.count(); ++n) {
      const CarRecord car = file.car(n);
      const char* text = transmissionText(car.transCode);
      editor.out << (n > 1 ? ",\n " : "\n ") << "{\"record\": " << n << ", \"name\": " << jsonString(nameUtf8(car.name))
                 << ", \"trans\": " << jsonNumber(car.transCode)
                 << ", \"transText\": " << (text ? jsonString(text) : "null");
      for (const CarField& field : carFields())
        if (field.kind != FieldKind::name && field.kind != FieldKind::transCode)
          editor.out << ", \"" << field.name << "\": " << jsonNumber(numberOf(car, field.field));
      editor.out << "}";
    }
    editor.out << (file.count() ? "\n]\n" : "]\n");
  } else {
    if (file.count()) editor.out << "   #  NAME                       TRANS            WON   LOST   0-60\n";
    for (std::size_t n = 1; n <= file.count(); ++n) {
      const CarRecord car = file.car(n);
      const char* text = transmissionText(car.transCode);
      editor.out << padLeft(std::to_string(n), 4) << "  " << padded(nameText(car.name), 25) << "  "
                 << padded(text ? text : "(" + numberText(car.transCode) + ")", 13) << "  "
                 << padLeft(numberText(car.won), 5) << "  " << padLeft(numberText(car.lost), 5) << "  "
                 << padLeft(numberText(car.curve[3]), 5) << "\n";
    }
  }
  if (file.count() == 0) tell(editor, shownPath(editor.file) + " holds no cars");
  if (file.partialBytes())
    tell(editor, shownPath(editor.file) + " ends with a partial record of " + std::to_string(file.partialBytes()) +
                     " bytes, not listed");
}

void showCar(Editor& editor, const std::string& number) {
  const CarFileBytes file = loadCarFile(editor);
  const std::size_t n = recordNumber(number, file, editor);
  const CarRecord car = file.car(n);
  const auto line = [&](const std::string& label, const std::string& value) {
    editor.out << padded(label, 16) << value << "\n";
  };
  line("record", std::to_string(n));
  line("name", nameText(car.name));
  line("trans", numberText(car.transCode) + " (" + transText(car.transCode) + ")");
  line("won", numberText(car.won));
  line("lost", numberText(car.lost));
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::time) {
      const std::string speed = std::string(field.name.substr(1));
      const bool noData = field.field >= k90MphField && numberOf(car, field.field) == 0;
      line(std::string(field.name) + " (" + speed + " mph)", carFieldText(car, field) + (noData ? " (no data)" : ""));
    } else if (field.kind == FieldKind::kept) {
      line(std::string(field.name) + " (kept)", carFieldText(car, field));
    }
  }
  const std::string_view record = file.record(n);
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::name) continue;
    const std::string_view filler = record.substr(static_cast<std::size_t>(carFieldOffset(field.field)) + 4, 3);
    if (filler == "   ") continue;
    std::string bytes;
    for (const char c : filler) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      bytes += hex;
    }
    line("filler of " + std::string(field.name), bytes.substr(1));
  }
}

void addCar(Editor& editor, const AddOptions& options) {
  CarRecord car;
  std::string error;
  if (!setCarField(car, *findCarField("name"), options.name, error)) failWith(kExitBadCommand, "name: " + error);
  if (!setCarField(car, *findCarField("trans"), options.trans, error)) failWith(kExitBadCommand, "--trans: " + error);
  if (options.times.empty() == options.roadTest.empty())
    failWith(kExitBadCommand, "give the car's times with --times or --road-test, one of the two");
  if (!options.times.empty()) setLadderFromTimes(car, options.times);
  else setLadderFromRoadTest(car, options.roadTest);

  CarFileBytes file = loadCarFile(editor);
  refusePartialRecord(editor, file);
  file.bytes += encodeCarRecord(car);
  saveCarFile(editor, file);
  editor.out << file.count() << "\n";
  tell(editor, "added record " + std::to_string(file.count()) + " " + quotedName(car) + ":" + ladderText(car));
  warnAbout(editor, file.count(), car);
}

void setFields(Editor& editor, const std::string& number, const std::vector<std::string>& assignments) {
  CarFileBytes file = loadCarFile(editor);
  const std::size_t n = recordNumber(number, file, editor);
  CarRecord car = file.car(n);
  std::vector<int> fields;
  std::string names;
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    const CarField* field = equals == std::string::npos ? nullptr : findCarField(assignment.substr(0, equals));
    if (!field)
      failWith(kExitBadCommand, "\"" + terminalSafe(assignment) +
                                    "\" is not FIELD=VALUE with a FIELD of name, trans, won, lost, t30 to t100, c9, c10");
    for (const int other : fields)
      if (other == field->field) failWith(kExitBadCommand, std::string(field->name) + " given twice");
    std::string error;
    if (!setCarField(car, *field, assignment.substr(equals + 1), error))
      failWith(kExitBadCommand, std::string(field->name) + ": " + error);
    fields.push_back(field->field);
    names += (names.empty() ? "" : ", ") + std::string(field->name);
  }
  file.bytes.replace((n - 1) * kRecordLength, kRecordLength, withFields(file.record(n), car, fields));
  saveCarFile(editor, file);
  tell(editor, "record " + std::to_string(n) + " " + quotedName(car) + ": set " + names);
  warnAbout(editor, n, file.car(n));
}

void removeCar(Editor& editor, const std::string& number) {
  CarFileBytes file = loadCarFile(editor);
  const std::size_t n = recordNumber(number, file, editor);
  const CarRecord car = file.car(n);
  const std::size_t count = file.count();
  file.bytes.erase((n - 1) * kRecordLength, kRecordLength);
  saveCarFile(editor, file);
  std::string moved;
  if (n == count) moved = "; it was the last";
  else if (n + 1 == count) moved = "; record " + std::to_string(count) + " is now " + std::to_string(count - 1);
  else
    moved = "; records " + std::to_string(n + 1) + " to " + std::to_string(count) + " are now " + std::to_string(n) +
            " to " + std::to_string(count - 1);
  tell(editor, "removed record " + std::to_string(n) + " " + quotedName(car) + moved);
}

void resetCounts(Editor& editor, const std::string& number, bool all) {
  if (all == !number.empty()) failWith(kExitBadCommand, "give a record number N or --all, one of the two");
  CarFileBytes file = loadCarFile(editor);
  const std::size_t first = all ? 1 : recordNumber(number, file, editor);
  const std::size_t last = all ? file.count() : first;
  const int counts[] = {kWonField, kLostField};
  for (std::size_t n = first; n <= last; ++n) {
    CarRecord car = file.car(n);
    car.won = 0;
    car.lost = 0;
    file.bytes.replace((n - 1) * kRecordLength, kRecordLength, withFields(file.record(n), car, counts));
  }
  saveCarFile(editor, file);
  if (all) tell(editor, "won and lost set to 0 for all " + std::to_string(file.count()) + " cars");
  else tell(editor, "won and lost set to 0 for record " + std::to_string(first) + " " + quotedName(file.car(first)));
}

void exportCars(Editor& editor, const std::string& csvFile) {
  const bool toFile = !csvFile.empty() && csvFile != "-";
  if (toFile && sameFile(csvFile, editor.file))
    failWith(kExitBadCommand, terminalSafe(csvFile) + " is the car file: the CSV would take the place of its cars");
  const CarFileBytes file = loadCarFile(editor);
  std::vector<CarRecord> cars;
  for (std::size_t n = 1; n <= file.count(); ++n) cars.push_back(file.car(n));
  const std::string csv = exportCsv(cars);
  if (toFile) writeFile(editor, csvFile, csv, false);
  else editor.out << csv;
  if (file.partialBytes())
    tell(editor, "the partial record at the end of " + shownPath(editor.file) + " (" +
                     std::to_string(file.partialBytes()) + " bytes) is not exported");
  // A value the editor does not take (a NaN, a code of 9) comes out as it is,
  // but would not go back in: say so now rather than at the import.
  const CsvImport again = importCsv(csv);
  if (!again.error.empty())
    tell(editor, "warning: importing this would be refused at " + again.error +
                     "; racetime-cars check shows what to mend");
}

void importCars(Editor& editor, const std::string& csvFile, bool replace) {
  const CsvImport imported = importCsv(readFile(csvFile));
  if (!imported.error.empty()) failWith(kExitFailed, terminalSafe(csvFile) + ": " + imported.error + "; nothing imported");
  const std::size_t added = imported.records.size() / kRecordLength;
  CarFileBytes file;
  if (!replace) {
    file = loadCarFile(editor);
    refusePartialRecord(editor, file);
  }
  const std::size_t before = file.count();
  file.bytes += imported.records;
  saveCarFile(editor, file);
  if (replace)
    tell(editor, shownPath(editor.file) + " now holds the " + std::to_string(added) + " cars of " +
                     terminalSafe(csvFile));
  else if (added == 0)
    tell(editor, terminalSafe(csvFile) + " holds no cars; nothing added");
  else
    tell(editor, "added " + std::to_string(added) + (added == 1 ? " car" : " cars") + " as records " +
                     std::to_string(before + 1) + " to " + std::to_string(file.count()));
}

int checkCars(Editor& editor) {
  const CarFileBytes file = loadCarFile(editor);
  const std::vector<Finding> findings = checkCarFile(file.bytes);
  for (const Finding& finding : findings) {
    if (finding.record == 0)
      editor.out << shownPath(editor.file) << ": " << finding.text << "\n";
    else
      editor.out << "record " << finding.record << " " << quotedName(file.car(static_cast<std::size_t>(finding.record)))
                 << ": " << finding.text << "\n";
  }
  tell(editor, shownPath(editor.file) + ": " + std::to_string(file.count()) + (file.count() == 1 ? " car, " : " cars, ") +
                   (findings.empty()          ? "nothing found"
                    : findings.size() == 1 ? "1 problem found"
                                           : std::to_string(findings.size()) + " problems found"));
  return findings.empty() ? kExitDone : kExitFailed;
}

void newCarFile(Editor& editor, bool samples, bool force) {
  std::error_code ignored;
  if (!force && (std::filesystem::exists(editor.file, ignored) || std::filesystem::is_symlink(editor.file, ignored)))
    failWith(kExitFailed, shownPath(editor.file) + " is there already; --force replaces it");
  writeFile(editor, editor.file, samples ? sampleCarFileBytes() : std::string(), true);
  if (samples)
    tell(editor, "made " + shownPath(editor.file) + " with the " + std::to_string(sampleCars().size()) +
                     " sample cars");
  else
    tell(editor, "made " + shownPath(editor.file) + ", with no cars");
}

}  // namespace racetime
