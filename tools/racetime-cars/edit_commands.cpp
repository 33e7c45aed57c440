// The commands that change the car file: add, set, remove, reset, import
// and new.

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "car_csv.h"
#include "car_fields.h"
#include "car_file_rewrite.h"
#include "car_text.h"
#include "commands.h"
#include "csv_input.h"
#include "model/car_file.h"
#include "model/ladder_derivation.h"
#include "model/sample_cars.h"

namespace racetime {

namespace {

// "KEY=VALUE,KEY=VALUE" split at the commas and the first "=" of each.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& list, const std::string& option) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::stringstream items(list);
  // "30=2.5,40=3.6" gives ("30", "2.5") and ("40", "3.6"). A comma at the very end adds no item,
  // but an empty item between two commas has no "=" and is refused. A second "=" stays in the
  // value, for the caller's number check to judge.
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos)
      failWith(kExitBadCommand, option + ": \"" + terminalSafe(item) + "\" is not SPEED=SECONDS");
    pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
  }
  if (pairs.empty()) failWith(kExitBadCommand, option + ": no times given: SPEED=SECONDS,SPEED=SECONDS,...");
  return pairs;
}

// Fills the rungs straight from the typed times, through the same field setter that setFields
// uses. A speed left out is not refused here: its rung keeps what the new record started with.
void setLadderFromTimes(CarRecord& car, const std::string& times) {
  std::vector<int> given;
  for (const auto& [speed, seconds] : pairsOf(times, "--times")) {
    // The speed becomes a field name, so "30" looks up "t30". The kind check is needed because
    // other names start with t too: "rans" would find trans.
    const CarField* field = findCarField("t" + speed);
    if (!field || field->kind != FieldKind::time)
      failWith(kExitBadCommand, "--times: \"" + terminalSafe(speed) + "\" is no rung: 30, 40, ... 100 (mph)");
    // Duplicates are matched by the field found, not by the typed text; in "30=2.5,30=2.6" the
    // second item ends the command.
    for (const int other : given)
      if (other == field->recordField)
        failWith(kExitBadCommand, "--times: " + speed + " mph twice; give each speed once");
    given.push_back(field->recordField);
    std::string error;
    if (!setTypedCarField(car, *field, seconds, error)) failWith(kExitBadCommand, "--times: " + speed + ": " + error);
  }
}

// Collects the published 0-to-speed times and has deriveLadder work out every rung from them, so
// the speeds given need not be rungs themselves.
void setLadderFromRoadTest(CarRecord& car, const std::string& roadTest) {
  std::vector<PublishedTime> published;
  for (const auto& [range, seconds] : pairsOf(roadTest, "--road-test")) {
    // "0-60" leaves "60" to parse; a range that starts anywhere but 0 becomes nullopt and gets the
    // same message as a bad number.
    const std::optional<float> speed = range.starts_with("0-") ? parseNumber(range.substr(2)) : std::nullopt;
    // Written as !(x > 0) rather than x <= 0 so that a NaN is refused as well.
    if (!speed || !(*speed > 0))
      failWith(kExitBadCommand, "--road-test: \"" + terminalSafe(range) + "\" is not 0-SPEED, such as 0-60 (mph)");
    const std::optional<float> time = parseNumber(seconds);
    if (!time || !(*time > 0))
      failWith(kExitBadCommand, "--road-test: " + terminalSafe(range) + ": \"" + terminalSafe(seconds) +
                                    "\" is not a number of seconds above 0");
    published.push_back({*speed, *time});
  }
  // deriveLadder reports times it cannot use by throwing std::invalid_argument; that is turned
  // into a bad command line here, with its text kept. The rungs are worked out as doubles and
  // narrowed to float only when stored.
  try {
    const std::array<double, kLadderRungs> rungs = deriveLadder(published);
    for (int k = 0; k < kLadderRungs; ++k) car.curve[static_cast<std::size_t>(k)] = static_cast<float>(rungs[k]);
  } catch (const std::invalid_argument& e) {
    failWith(kExitBadCommand, std::string("--road-test: ") + e.what());
  }
}

// Each time gets a space before it, as in " t30=2.5 t40=3.6", so the text can follow the colon in
// addCar's message directly.
std::string ladderText(const CarRecord& car) {
  std::string text;
  for (const CarField& field : carFields())
    if (field.kind == FieldKind::time) text += " " + std::string(field.name) + "=" + carFieldText(car, field);
  return text;
}

}  // namespace

// Builds the whole record from the options before taking the lock, so a bad value fails without
// waiting for another program. The old bytes are then copied and the new record put after them,
// which leaves existing record numbers as they were.
void addCar(Editor& editor, const AddOptions& options) {
  CarRecord car;
  std::string error;
  if (!setCarField(car, *findCarField("name"), options.name, error)) failWith(kExitBadCommand, "name: " + error);
  if (!setCarField(car, *findCarField("trans"), options.trans, error)) failWith(kExitBadCommand, "--trans: " + error);
  // The two sides are equal when both options are given or neither is; both cases are refused.
  if (options.times.empty() == options.roadTest.empty())
    failWith(kExitBadCommand, "give the car's times with --times or --road-test, one of the two");
  if (!options.times.empty())
    setLadderFromTimes(car, options.times);
  else
    setLadderFromRoadTest(car, options.roadTest);

  const FileLock lock = lockForChange(editor);
  CarFileReading file = openCars(editor);
  // Records are found by multiples of their length, so one appended after a partial record would
  // start at the wrong place.
  refusePartialRecord(editor, file);
  Rewrite rewrite = startRewrite(editor, editor.file);
  copyBytes(file, 0, file.file.size, rewrite);
  put(rewrite, encodeCarRecord(car));
  finish(rewrite, file);
  const std::size_t number = file.count() + 1;
  // Only the bare number goes to the data stream, where a script can read it, and only after
  // finish has put the file in place. The sentence for people goes through tell.
  editor.out << number << "\n";
  tell(editor, "added record " + std::to_string(number) + " " + quotedName(car) + ":" + ladderText(car));
  warnAbout(editor, number, car);
  warnIfUnreachable(editor, number, number);
}

// The record is read, changed and written back under one lock, so a change made by another program
// that takes the lock cannot be lost in between. Assignments are all checked before rewriteRecord,
// so one bad item leaves the file as it was.
void setFields(Editor& editor, const std::string& number, const std::vector<std::string>& assignments) {
  const FileLock lock = lockForChange(editor);
  CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  const std::string record = recordOf(file, n);
  CarRecord car = decodeCarRecord(record);
  std::vector<int> recordFields;
  std::string names;
  for (const std::string& assignment : assignments) {
    // The split is at the first "=", so a value may itself contain one; an item without "=" is
    // reported like an unknown field.
    const std::size_t equals = assignment.find('=');
    const CarField* field = equals == std::string::npos ? nullptr : findCarField(assignment.substr(0, equals));
    if (!field)
      failWith(kExitBadCommand, quotedText(assignment) +
                                    " is not FIELD=VALUE with a FIELD of name, trans, won, lost, t30 to t100, c9, c10");
    for (const int other : recordFields)
      if (other == field->recordField)
        failWith(kExitBadCommand, std::string(field->name) + " given twice; give each field once");
    std::string error;
    if (!setTypedCarField(car, *field, assignment.substr(equals + 1), error))
      failWith(kExitBadCommand, std::string(field->name) + ": " + error);
    recordFields.push_back(field->recordField);
    names += (names.empty() ? "" : ", ") + std::string(field->name);
  }
  // The original bytes go in with the list of fields that were set, so that only those are
  // replaced and the rest of the record, fillers included, is not re-encoded from car.
  const std::string written = withFields(record, car, recordFields);
  rewriteRecord(editor, file, n, written);
  tell(editor, "record " + std::to_string(n) + " " + quotedName(car) + ": set " + names);
  // Decoded again from the written bytes, so the warnings concern what the file now holds.
  warnAbout(editor, n, decodeCarRecord(written));
}

void removeCar(Editor& editor, const std::string& number) {
  const FileLock lock = lockForChange(editor);
  CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  // The car and the count are taken before the rewrite, since the message needs the name of a
  // record that will be gone and the old numbering.
  const CarRecord car = carOf(file, n);
  const std::size_t count = file.count();
  // An empty replacement drops the record, and those after it move down by one.
  rewriteRecord(editor, file, n, {});
  std::string moved;
  // With 5 records, removing 5 moves nothing, removing 4 gives "record 5 is now 4", and removing 2
  // gives "records 3 to 5 are now 2 to 4".
  if (n == count)
    moved = "; it was the last";
  else if (n + 1 == count)
    moved = "; record " + std::to_string(count) + " is now " + std::to_string(count - 1);
  else
    moved = "; records " + std::to_string(n + 1) + " to " + std::to_string(count) + " are now " + std::to_string(n) +
            " to " + std::to_string(count - 1);
  tell(editor, "removed record " + std::to_string(n) + " " + quotedName(car) + moved);
}

void resetCounts(Editor& editor, const std::string& number, bool all) {
  // True when --all comes with a number, or when neither is given; refused before the lock is
  // taken.
  if (all == !number.empty()) failWith(kExitBadCommand, "give a record number N or --all, one of the two");
  const FileLock lock = lockForChange(editor);
  CarFileReading file = openCars(editor);
  const int counts[] = {kWonField, kLostField};
  // Shared by both forms of the command: zeroes the two counts and lays only those fields over the
  // original bytes.
  const auto reset = [&](std::string_view record) {
    CarRecord car = decodeCarRecord(record);
    car.won = 0;
    car.lost = 0;
    return withFields(record, car, counts);
  };
  if (all) {
    Rewrite rewrite = startRewrite(editor, editor.file);
    forEachRecord(file, 1, file.count(), [&](std::size_t, std::string_view record) { put(rewrite, reset(record)); });
    // Bytes past the last whole record are carried over unchanged. With 3 whole records the copy
    // starts at 3 * kRecordLength, and it is empty when the file ends there.
    copyBytes(file, static_cast<std::int64_t>(file.count() * kRecordLength), file.file.size, rewrite);
    finish(rewrite, file);
    tell(editor, "won and lost set to 0 for all " + std::to_string(file.count()) + " cars");
    return;
  }
  const std::size_t n = recordNumber(number, file, editor);
  const std::string record = reset(recordOf(file, n));
  rewriteRecord(editor, file, n, record);
  tell(editor, "won and lost set to 0 for record " + std::to_string(n) + " " + quotedName(decodeCarRecord(record)));
}

void importCars(Editor& editor, const std::string& csvFile, bool replace) {
  // The car file is looked at first, so that a file the import cannot add to
  // is said before the input is read; it is read again under the lock.
  if (!replace) refusePartialRecord(editor, openCars(editor));
  std::error_code ignored;
  // Checked before the input is read, so a long import does not fail only at the end. status
  // follows symbolic links, so a link to a regular file passes, and a file that does not exist yet
  // is fine.
  const std::filesystem::file_status status = std::filesystem::status(editor.file, ignored);
  if (replace && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    failWith(kExitFailed, "cannot write " + shownPath(editor.file) + ": not a regular file; nothing changed");
  CsvInput csv(csvFile);
  RecordSpool spool(editor.file);
  std::size_t added = 0;
  const CsvSource source = [&](std::span<char> bytes) { return csv.read(bytes); };
  const std::string error = importCsv(
      source,
      [&](std::string_view record) {
        spool.put(record);
        ++added;
      },
      csv.regularFile() ? CsvEnd::anywhere : CsvEnd::afterLineEnd);
  if (!error.empty()) failWith(kExitFailed, csv.shownName() + ": " + error + "; nothing imported");
  // Adding nothing needs no rewrite, so this returns before the lock. With replace the command
  // goes on, and an input without cars leaves a car file without cars.
  if (added == 0 && !replace) {
    tell(editor, csv.shownName() + " holds no cars; nothing added");
    return;
  }

  // Taken only now, so a slow pipe or a person typing does not keep other programs from the car
  // file.
  const FileLock lock = lockForChange(editor);
  // Set only when adding; a replacing import never opens the old file, so before is 0 and its cars
  // are numbered from 1.
  std::optional<CarFileReading> file;
  if (!replace) {
    file = openCars(editor);
    refusePartialRecord(editor, *file);
  }
  const std::size_t before = file ? file->count() : 0;
  Rewrite rewrite = startRewrite(editor, editor.file);
  if (file) copyBytes(*file, 0, file->file.size, rewrite);
  std::string piece(kRecordsAPiece * kRecordLength, '\0');
  // Copies the spool a fixed piece at a time, so memory stays the same however many cars came; the
  // last piece may be shorter, hence the substr to got.
  for (std::int64_t at = 0; at < spool.size();) {
    const std::size_t got = spool.readAt(at, piece);
    put(rewrite, std::string_view(piece).substr(0, got));
    at += static_cast<std::int64_t>(got);
  }
  if (file) closeReader(file->file);  // Windows replaces no open file
  finish(rewrite);
  if (replace)
    tell(editor, shownPath(editor.file) + " now holds the " + std::to_string(added) + (added == 1 ? " car" : " cars") +
                     " of " + csv.shownName());
  else
    tell(editor, "added " + std::to_string(added) + (added == 1 ? " car" : " cars") + " as records " +
                     std::to_string(before + 1) + " to " + std::to_string(before + added));
  warnIfUnreachable(editor, before + 1, before + added);
}

void newCarFile(Editor& editor, bool samples, bool force) {
  const FileLock lock = lockForChange(editor);
  std::error_code ignored;
  // Tested under the lock, so a program that also takes it cannot create the file between the test
  // and the replacement. exists follows links and is false for one whose target is missing;
  // is_symlink catches that case.
  if (!force && (std::filesystem::exists(editor.file, ignored) || std::filesystem::is_symlink(editor.file, ignored)))
    failWith(kExitFailed, shownPath(editor.file) + " is there already; --force replaces it");
  Rewrite rewrite = startRewrite(editor, editor.file);
  // Without samples the new file is empty, which is a car file of zero records.
  put(rewrite, samples ? sampleCarFileBytes() : std::string());
  finish(rewrite);
  if (samples)
    tell(editor,
         "made " + shownPath(editor.file) + " with the " + std::to_string(sampleCars().size()) + " sample cars");
  else
    tell(editor, "made " + shownPath(editor.file) + ", with no cars");
}

}  // namespace racetime
