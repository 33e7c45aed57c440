/*
 * Carries out the commands of the car file editor: racing a league, listing, showing, adding,
 * changing, removing, resetting, exporting, importing, checking and making cars. Data goes to
 * editor.out and remarks go to editor.err through tell, so that the output can be piped on. A
 * command that changes the car file calls lockForChange before it opens that file, then
 * startRewrite, then put and copyBytes from front to back, and last finish, before which the old
 * file stays in place. Failures at any depth leave through failWith as a CommandFailure carrying
 * the exit status.
 */
#include "commands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "car_check.h"
#include "car_csv.h"
#include "car_fields.h"
#include "car_text.h"
#include "league.h"
#include "league_progress.h"
#include "league_table.h"
#include "model/car_file.h"
#include "model/car_record.h"
#include "model/ladder_derivation.h"
#include "model/sample_cars.h"
#include "system/files/file_lock.h"
#include "system/files/file_paths.h"
#include "system/files/file_writer.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"

namespace racetime {

namespace {

// The record length as an unsigned size, so that the counts and offsets below are worked out
// without mixing signed and unsigned numbers.
constexpr auto kRecordLength = static_cast<std::size_t>(kCarRecordLength);

// Throwing, rather than returning a status, lets a helper deep in a callback end the command,
// while the locals on the way, such as a lock or an unfinished Rewrite, are destroyed. Being
// noreturn, it may also stand last in a function that has a result, as in carScaleOf.
[[noreturn]] void failWith(int status, const std::string& message) { throw CommandFailure{status, message}; }

std::string shownPath(const std::filesystem::path& path) { return terminalSafe(path.string()); }

// Why a file operation failed, in the file layer's plain words ("read-only
// file", "no space left on device").
std::string reasonOf(const RuntimeError& error) {
  // A failure without words still says something: an empty reason with errorNumber 5 gives "error
  // 5".
  return error.reason.empty() ? "error " + std::to_string(error.errorNumber) : terminalSafe(error.reason);
}

// Runs `call`; a file error on the way ends the command as "cannot read
// PATH: reason".
template <typename Call>
decltype(auto) reading(const std::filesystem::path& path, Call&& call, const std::string& missingHint = "") {
  // The result of `call` is handed on exactly as it is. Both ways through the handler end in
  // failWith, so no path reaches the end without a result.
  try {
    return call();
  } catch (const RuntimeError& error) {
    // A missing file is told apart from other failures because only then does missingHint help;
    // openCars uses it to name the command that makes a file.
    if (error.errorNumber == error::fileNotFound)
      failWith(kExitFailed, "cannot read " + shownPath(path) + ": no such file" + missingHint);
    failWith(kExitFailed, "cannot read " + shownPath(path) + ": " + reasonOf(error));
  }
}

// The same for a write: "cannot write PATH: reason; nothing changed".
template <typename Call>
decltype(auto) writing(const std::filesystem::path& path, Call&& call) {
  // Works for calls without a result too, since decltype(auto) lets void through; startRewrite,
  // put and finish all rely on that.
  try {
    return call();
  } catch (const RuntimeError& error) {
    failWith(kExitFailed, "cannot write " + shownPath(path) + ": " + reasonOf(error) + "; nothing changed");
  }
}

// The car file, read a record at a time: its complete records, then any
// partial one. Nothing but the record at hand is held in memory.
struct CarFileReading {
  FileReader file;
  std::filesystem::path path;
  // Rounds down, so a partial record is not counted: with records of L bytes, a file of 3L + 5
  // bytes has 3 records and partialBytes() is 5.
  std::size_t count() const { return static_cast<std::size_t>(file.size) / kRecordLength; }
  std::size_t partialBytes() const { return static_cast<std::size_t>(file.size) % kRecordLength; }
};

// Takes no lock itself. A command that will write has to hold the lock before this call, or what
// it reads here could be out of date when it is written back.
CarFileReading openCars(const Editor& editor) {
  return CarFileReading{reading(
                            editor.file, [&] { return openForReading(editor.file); }, " (racetime-cars new makes one)"),
                        editor.file};
}

// Record `number` (from 1) of the file.
std::string recordOf(const CarFileReading& cars, std::size_t number) {
  // The number must be from 1 to count(), which recordNumber ensures for typed numbers. Record 1
  // starts at offset 0 and record 3 at two record lengths; a 0 would wrap round in the unsigned
  // `number - 1`.
  std::string record(kRecordLength, '\0');
  const std::size_t got = reading(
      cars.path, [&] { return readAt(cars.file, static_cast<std::int64_t>((number - 1) * kRecordLength), record); });
  // The count rests on the size held in the FileReader, so a short read means that the file no
  // longer reaches as far as it did. Decoding the rest would take the zero bytes of the buffer for
  // car data.
  if (got < kRecordLength)
    failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
  return record;
}

CarRecord carOf(const CarFileReading& cars, std::size_t number) { return decodeCarRecord(recordOf(cars, number)); }

// Calls `each(number, record)` for the records `first` to `last`, read many
// at a time.
constexpr std::size_t kRecordsAPiece = 512;
// The record passed to `each` is a view into a buffer that the next read overwrites, so a callee
// must decode or copy what it wants to keep. When `last` is below `first`, as with 1 to 0 for a
// file without cars, nothing is read or called.
template <typename Each>
void forEachRecord(const CarFileReading& cars, std::size_t first, std::size_t last, Each&& each) {
  std::string piece(kRecordsAPiece * kRecordLength, '\0');
  // No step here: the inner loop moves `number` on, once a record.
  for (std::size_t number = first; number <= last;) {
    // The last piece takes only what is left: 1200 records are read as 512, 512 and 176.
    const std::size_t records = std::min(kRecordsAPiece, last - number + 1);
    const std::span<char> bytes = std::span<char>(piece).first(records * kRecordLength);
    const std::size_t got = reading(
        cars.path, [&] { return readAt(cars.file, static_cast<std::int64_t>((number - 1) * kRecordLength), bytes); });
    if (got < bytes.size())
      failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
    // `i` counts within the piece and `number` within the file; they advance together, so each
    // record goes out with its own number.
    for (std::size_t i = 0; i < records; ++i, ++number)
      each(number, std::string_view(piece).substr(i * kRecordLength, kRecordLength));
  }
}

// A new version of a file, written a piece at a time through the file writer
// and put in its place at the end; dropped unfinished (a failure, a signal to
// end), it leaves the file as it was.
struct Rewrite {
  // The signal catcher is held by pointer so that it stays at one address when a Rewrite is moved,
  // as it is into the optionals of exportCars and importCars.
  Rewrite(const Editor& editor, const std::filesystem::path& file)
      : caught(std::make_unique<EndSignalsCaught>()), writer(editor.files.calls), path(file) {}
  // While a write is under way, a signal to end cuts it short in order (its
  // hidden file removed) and ends the editor afterwards; outside one it ends
  // the editor at once, as there is nothing to finish.
  std::unique_ptr<EndSignalsCaught> caught;
  // Declared after `caught`, so it is destroyed before it: signals are still being caught while an
  // unfinished write is dropped.
  FileWriter writer;
  std::filesystem::path path;
};

// The car file: a regular file, replaced whole. An export may also go to a
// terminal, a pipe or a device, written directly.
constexpr WriteOptions kExportWrite{.stopsAtEndSignal = true};

// The default options are those of the car file; exportCars passes kExportWrite instead. The file
// at `path` keeps its content until finish, so the caller may go on reading the old version while
// it writes the new one.
Rewrite startRewrite(Editor& editor, const std::filesystem::path& path, const WriteOptions& options = kCarFileWrite) {
  Rewrite rewrite(editor, path);
  writing(path, [&] { rewrite.writer.start(path, path.string(), options); });
  return rewrite;
}

// Pieces land in the order of the calls and there is no going back, so callers work through the
// old file from front to back.
void put(Rewrite& rewrite, std::string_view bytes) {
  writing(rewrite.path, [&] { rewrite.writer.write(bytes); });
}

// Must come after the last put, and before any message that says the change was made. A Rewrite
// destroyed without it changes nothing.
void finish(Rewrite& rewrite) {
  writing(rewrite.path, [&] { rewrite.writer.complete(); });
}

// Copies the car file's bytes from `begin` to `end` into the rewrite.
void copyBytes(const CarFileReading& cars, std::int64_t begin, std::int64_t end, Rewrite& rewrite) {
  // `end` is exclusive, and an empty range copies nothing. rewriteRecord counts on that for the
  // bytes before record 1 and for those after the last record.
  std::string piece(kRecordsAPiece * kRecordLength, '\0');
  while (begin < end) {
    const std::span<char> bytes =
        std::span<char>(piece).first(static_cast<std::size_t>(std::min<std::int64_t>(end - begin, piece.size())));
    const std::size_t got = reading(cars.path, [&] { return readAt(cars.file, begin, bytes); });
    // Ending here also keeps the loop finite: a read of 0 bytes would never move `begin` on to
    // `end`.
    if (got < bytes.size())
      failWith(kExitFailed, "cannot read " + shownPath(cars.path) + ": it became shorter while being read");
    put(rewrite, std::string_view(bytes.data(), got));
    begin += static_cast<std::int64_t>(got);
  }
}

// The car file with record `number` replaced by `record` (or left out when
// `record` is empty), every other byte as it was.
void rewriteRecord(Editor& editor, const CarFileReading& cars, std::size_t number, std::string_view record) {
  // `cars` must have been opened under the lock the command still holds. For record 3 of L bytes,
  // `at` is 2L: bytes 0 to 2L are copied, `record` is written, and the copy goes on from 3L to the
  // end, any partial record included. `record` has to be empty or exactly L bytes long, or the
  // records after it would no longer line up.
  Rewrite rewrite = startRewrite(editor, editor.file);
  const auto at = static_cast<std::int64_t>((number - 1) * kRecordLength);
  copyBytes(cars, 0, at, rewrite);
  put(rewrite, record);
  copyBytes(cars, at + static_cast<std::int64_t>(kRecordLength), cars.file.size, rewrite);
  finish(rewrite);
}

void tell(Editor& editor, const std::string& message) { editor.err << "racetime-cars: " << message << "\n"; }

// The car file's lock, taken before a command that changes the file reads it
// and held until it has written it, so that programs changing the file at
// the same time take turns and none writes over another's change. Another
// program (racetime writing a result, another racetime-cars) holds it only
// while it writes; after kLockPatience the command gives up.
FileLock lockForChange(Editor& editor) {
  // The caller must keep the result in a named local, declared before the Rewrite, so that the
  // lock lasts until the new file is in place.
  FileLock lock;
  LockOutcome outcome = LockOutcome::noFile;
  try {
    // The callback tells the user about the wait, so that a command held up by another program
    // does not seem to hang.
    outcome = lockFile(
        editor.file, lock,
        [&] {
          tell(editor, shownPath(editor.file) + " is being changed by another program; waiting up to " +
                           std::to_string(kLockPatience.count()) + " seconds");
        },
        kLockPatience);
  } catch (const RuntimeError& error) {
    failWith(kExitFailed, "cannot lock " + shownPath(editor.file) + ": " + reasonOf(error) + "; nothing changed");
  }
  // Only a timeout is refused. With noFile the command goes on: newCarFile then makes the file,
  // while the commands that need one fail in openCars, whose message says how to make it.
  if (outcome == LockOutcome::timedOut)
    failWith(kExitFailed, shownPath(editor.file) + " was still being changed by another program after " +
                              std::to_string(kLockPatience.count()) + " seconds; nothing changed, try again");
  return lock;
}

std::string quotedName(const CarRecord& car) { return "\"" + nameText(car.name) + "\""; }

// A record number as typed: a whole number from 1 (status 2 otherwise) that
// names a record of the file (status 1 otherwise).
std::size_t recordNumber(const std::string& text, const CarFileReading& file, const Editor& editor) {
  // The upper limit of 2^40 only bounds the parsing; the count of the file decides below. With 3
  // cars, "0" and "x" end with kExitBadCommand and "4" with kExitFailed.
  const std::optional<long long> number = parseWholeNumber(text, 1, 1LL << 40);
  if (!number)
    failWith(kExitBadCommand, "\"" + terminalSafe(text) + "\" is no record number: a whole number from 1 up");
  // The number is at least 1 here, so the cast to unsigned keeps its value. `text` can stand in
  // the message as typed, since parseWholeNumber lets only digits through.
  if (static_cast<unsigned long long>(*number) > file.count())
    failWith(kExitFailed, "there is no record " + text + ": " + shownPath(editor.file) + " holds " +
                              std::to_string(file.count()) + (file.count() == 1 ? " car" : " cars"));
  return static_cast<std::size_t>(*number);
}

// Adding at the end needs the records to end where the file does.
void refusePartialRecord(const Editor& editor, const CarFileReading& file) {
  // Records are found by multiplying their number by the record length. Behind 5 stray bytes a new
  // record would start 5 bytes late, and its bytes would be read as parts of two records.
  if (file.partialBytes())
    failWith(kExitFailed, shownPath(editor.file) + " ends with a partial record of " +
                              std::to_string(file.partialBytes()) +
                              " bytes, after which no new record would line up (racetime-cars check tells more)");
}

// Only warns. The callers run this after finish, so the record is already in the file and stays
// there whatever is found.
void warnAbout(Editor& editor, std::size_t number, const CarRecord& car) {
  for (const std::string& text : checkCar(car)) tell(editor, "warning: record " + std::to_string(number) + ": " + text);
}

// Said when records `first` to `last` were written past the ones racetime
// reaches.
void warnIfUnreachable(Editor& editor, std::size_t first, std::size_t last) {
  const std::string text = unreachableRecords(static_cast<std::int64_t>(first), static_cast<std::int64_t>(last));
  if (!text.empty()) tell(editor, "warning: " + text);
}

std::string transText(float code) {
  const char* text = transmissionText(code);
  // transmissionText gives null for a code it does not know, and a std::string must not be made
  // from a null pointer.
  return text ? text : "no transmission of that code";
}

// JSON has no NaN and no infinities, so these go out as strings: 5.8 stays 5.8, while a NaN
// becomes "NaN" with its quotes.
std::string jsonNumber(float value) {
  if (std::isfinite(value)) return numberText(value);
  return "\"" + numberText(value) + "\"";
}

// "KEY=VALUE,KEY=VALUE" split at the commas and the first "=" of each.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& list, const std::string& option) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::stringstream items(list);
  // An empty item, as in "30=2,,40=3", is refused for want of a "=", but a single comma at the
  // very end is accepted, since getline finds nothing after it. A second "=" stays in the value:
  // "30=2=3" gives "30" and "2=3", which the number parsing then refuses.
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
  // The record fields set so far, kept to refuse a rung given twice. A rung that is not given
  // keeps what `car` already holds.
  std::vector<int> given;
  for (const auto& [speed, seconds] : pairsOf(times, "--times")) {
    const CarField* field = findCarField("t" + speed);
    // The kind has to be checked as well as the name: "rans" would make "trans", which is a field
    // but no rung.
    if (!field || field->kind != FieldKind::time)
      failWith(kExitBadCommand, "--times: \"" + terminalSafe(speed) + "\" is no rung: 30, 40, ... 100 (mph)");
    for (const int other : given)
      if (other == field->recordField) failWith(kExitBadCommand, "--times: " + speed + " mph twice");
    given.push_back(field->recordField);
    std::string error;
    if (!setCarField(car, *field, seconds, error)) failWith(kExitBadCommand, "--times: " + speed + ": " + error);
  }
}

void setLadderFromRoadTest(CarRecord& car, const std::string& roadTest) {
  std::vector<PublishedTime> published;
  for (const auto& [range, seconds] : pairsOf(roadTest, "--road-test")) {
    // Only what follows "0-" is parsed: "0-60" gives 60. "0--5" gives -5, which the test for a
    // speed above 0 refuses.
    const std::optional<float> speed = range.starts_with("0-") ? parseNumber(range.substr(2)) : std::nullopt;
    if (!speed || !(*speed > 0))
      failWith(kExitBadCommand, "--road-test: \"" + terminalSafe(range) + "\" is not 0-SPEED, such as 0-60 (mph)");
    const std::optional<float> time = parseNumber(seconds);
    if (!time || !(*time > 0))
      failWith(kExitBadCommand, "--road-test: " + terminalSafe(range) + ": \"" + terminalSafe(seconds) +
                                    "\" is not a number of seconds above 0");
    published.push_back({*speed, *time});
  }
  // deriveLadder reports times it cannot work with by throwing invalid_argument. That is a fault
  // in what was typed, so it ends as a bad command with the exception's own words.
  try {
    const std::array<double, kLadderRungs> rungs = deriveLadder(published);
    // All rungs are overwritten, unlike with --times. The derivation works in doubles, and
    // rounding to the record's singles comes only here.
    for (int k = 0; k < kLadderRungs; ++k) car.curve[static_cast<std::size_t>(k)] = static_cast<float>(rungs[k]);
  } catch (const std::invalid_argument& e) {
    failWith(kExitBadCommand, std::string("--road-test: ") + e.what());
  }
}

std::string ladderText(const CarRecord& car) {
  std::string text;
  // Each entry brings its own blank in front, so addCar can put the text straight after a colon.
  for (const CarField& field : carFields())
    if (field.kind == FieldKind::time) text += " " + std::string(field.name) + "=" + carFieldText(car, field);
  return text;
}

float carScaleOf(const std::string& scale) {
  // The words are matched exactly, so "Short" is refused.
  if (scale == "short") return 4;
  if (scale == "long") return 0.5f;
  if (scale == "medium") return 1;
  failWith(kExitBadCommand, "--scale: \"" + terminalSafe(scale) + "\" is none of short, medium, long");
}

std::string countText(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The car with its counts raised by the league as its races would have
// raised them: one race at a time, in single precision.
CarRecord withLeagueCounts(CarRecord car, const CarTally& tally) {
  // Adding the whole tally at once could give another result. A single at 16777216 stays there
  // however often 1 is added, because 16777217 rounds back to it, while adding 2 in one step gives
  // 16777218.
  for (int race = 0; race < tally.won; ++race) car.won += 1;
  for (int race = 0; race < tally.lost; ++race) car.lost += 1;
  return car;
}

// Writes the league's wins and losses into the car file, holding its lock,
// as the races would have written them there: read again under the lock,
// each record must still hold the car raced (the same name, curve and
// transmission); its counts grow from what the file holds now (a count that
// another program raised meanwhile is kept), one race at a time, and a car
// with a won or lost race is written whole, as a race writes its cars back
// (every numeric field in the written form). Every other byte stays as it
// is. When any car raced is no longer in its record, nothing is written.
void recordLeague(Editor& editor, std::span<const CarRecord> raced, std::span<const CarTally> tallies) {
  std::size_t decided = 0;
  // Only the wins are summed, so that a decided race counts once and not again for its loser.
  for (const CarTally& tally : tallies) decided += static_cast<std::size_t>(tally.won);
  // Decided before the lock is taken, so a league of ties neither waits for another program nor
  // rewrites the file.
  if (decided == 0) {
    tell(editor, "every race was a dead tie: nothing to record");
    return;
  }
  const FileLock lock = lockForChange(editor);
  const CarFileReading file = openCars(editor);
  // Called from inside the forEachRecord callback too; the exception then passes through the loop
  // and the unfinished rewrite is dropped, so records already put have no effect.
  const auto changed = [&](const std::string& how) {
    failWith(kExitFailed, shownPath(editor.file) + " changed while the league ran (" + how + "); nothing recorded");
  };
  // Only a shorter file is refused here. One that has grown is fine, since the records past the
  // raced ones are just copied.
  if (file.count() < raced.size()) changed("it holds " + std::to_string(file.count()) + " cars now");
  Rewrite rewrite = startRewrite(editor, editor.file);
  // Record n belongs to raced[n - 1] and tallies[n - 1], because the league took the cars in file
  // order starting at record 1.
  forEachRecord(file, 1, raced.size(), [&](std::size_t n, std::string_view record) {
    const CarRecord now = decodeCarRecord(record);
    if (!sameCar(now, raced[n - 1])) changed("record " + std::to_string(n) + " holds another car now");
    const CarTally& tally = tallies[n - 1];
    put(rewrite, tally.won + tally.lost > 0 ? encodeCarRecord(withLeagueCounts(now, tally)) : std::string(record));
  });
  // Carries over what follows the raced cars: records past kReachableRecords, records added while
  // the league ran, and any partial record.
  copyBytes(file, static_cast<std::int64_t>(raced.size() * kRecordLength), file.file.size, rewrite);
  finish(rewrite);
  tell(editor, "recorded " + countText(decided, "won race", "won races") + " in " + shownPath(editor.file));
}

}  // namespace

// The options are checked before the file is opened, so a bad command ends without reading it. No
// lock is held while the cars race; recordLeague takes it afterwards and checks that the cars are
// still the same.
void runLeagueCommand(Editor& editor, const LeagueOptions& options) {
  LeagueRules rules;
  rules.carScale = carScaleOf(options.scale);
  const std::optional<Nanos> interval = passIntervalFromText(options.passRate);
  if (!interval)
    failWith(kExitBadCommand,
             "--pass-rate: expected a decimal number of passes per clock tick from 0.01 to 100000, got " +
                 terminalSafe(options.passRate));
  rules.passInterval = *interval;
  const std::optional<Nanos> start = timeOfDayFromText(options.startTime);
  if (!start) failWith(kExitBadCommand, "--start-time: expected HH:MM:SS, got " + terminalSafe(options.startTime));
  rules.startTimeOfDay = *start;
  const int startSecond = static_cast<int>(*start / kNanosPerSecond);  // below 86400
  char startText[32];
  // Worked out from the parsed time, so the JSON shows one fixed form. 47109 seconds give 13, then
  // 785 minutes modulo 60 = 5, then 9: "13:05:09".
  std::snprintf(startText, sizeof startText, "%02d:%02d:%02d", startSecond / 3600, startSecond / 60 % 60,
                startSecond % 60);
  rules.bothWays = options.bothWays;

  const CarFileReading file = openCars(editor);
  // Cars past kReachableRecords are left out of the race, and the remark below says so.
  const std::size_t count = std::min<std::size_t>(file.count(), kReachableRecords);
  if (count < 2)
    failWith(kExitFailed, shownPath(editor.file) + " holds " + (count == 0 ? "no cars" : "1 car") +
                              ": a league needs two cars or more");
  if (const std::string unraced = unreachableRecords(1, static_cast<std::int64_t>(file.count())); !unraced.empty())
    tell(editor, unraced + ": not raced");
  if (file.partialBytes())
    tell(editor, shownPath(editor.file) + " ends with a partial record of " + std::to_string(file.partialBytes()) +
                     " bytes, not raced");
  // cars[i] is record i + 1. The tallies, the standings and recordLeague depend on that order, so
  // no record may be skipped or moved here.
  std::vector<CarRecord> cars;
  cars.reserve(count);
  forEachRecord(file, 1, count, [&](std::size_t, std::string_view record) { cars.push_back(decodeCarRecord(record)); });

  ProgressLine line{editor.err};
  // Stays empty unless progress was asked for. The callback refers to `line`, which therefore has
  // to outlive runLeague.
  std::function<void(const LeagueProgress&)> progress;
  if (options.progress) progress = [&line](const LeagueProgress& now) { line.show(now); };
  const std::vector<CarTally> tallies = runLeague(cars, rules, options.threads, progress);
  // Comes before the standings are printed, so that they do not run into a progress line on the
  // same terminal.
  line.erase();
  if (options.raced) options.raced();

  const std::vector<Standing> standings = standingsOf(tallies);
  // JSON wins when both forms are asked for, and the table is what is left when neither is.
  if (options.json)
    editor.out << standingsJson(standings, cars,
                                {options.scale, *decimalNumber(options.passRate), startText, options.bothWays});
  else if (options.csv)
    editor.out << standingsCsv(standings, cars);
  else
    editor.out << standingsTable(standings, cars);
  // Sends the standings out before recordLeague, which may wait for the lock or fail; the result
  // of a long league is then already with the reader.
  editor.out.flush();
  if (options.record) recordLeague(editor, cars, tallies);
}

void listCars(Editor& editor, bool json) {
  const CarFileReading file = openCars(editor);
  if (json) {
    editor.out << "[";
    forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
      const CarRecord car = decodeCarRecord(record);
      const char* text = transmissionText(car.transCode);
      // The comma goes in front of each record but the first, so the array never ends with one. A
      // code without a known transmission still has its number in "trans", with null as its
      // "transText".
      editor.out << (n > 1 ? ",\n " : "\n ") << "{\"record\": " << n << ", \"name\": " << jsonString(nameUtf8(car.name))
                 << ", \"trans\": " << jsonNumber(car.transCode)
                 << ", \"transText\": " << (text ? jsonString(text) : "null");
      // The name and the transmission code were written above in their own form; the remaining
      // fields follow in the order of carFields, under the names that setFields takes.
      for (const CarField& field : carFields())
        if (field.kind != FieldKind::name && field.kind != FieldKind::transCode)
          editor.out << ", \"" << field.name << "\": " << jsonNumber(numberOf(car, field.recordField));
      editor.out << "}";
    });
    // A file without cars gives "[]" on one line, which is still a complete JSON array.
    editor.out << (file.count() ? "\n]\n" : "]\n");
  } else {
    if (file.count()) editor.out << "   #  NAME                       TRANS            WON   LOST   0-60\n";
    forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
      const CarRecord car = decodeCarRecord(record);
      const char* text = transmissionText(car.transCode);
      // The widths match the heading. Padding never cuts, so a wider value pushes the rest of its
      // row to the right. An unknown code 9 shows as "(9)", and curve[3] is the 60 mph rung, as
      // the rungs go 30, 40, 50, 60.
      editor.out << padLeft(std::to_string(n), 4) << "  " << padRight(nameText(car.name), 25) << "  "
                 << padRight(text ? text : "(" + numberText(car.transCode) + ")", 13) << "  "
                 << padLeft(numberText(car.won), 5) << "  " << padLeft(numberText(car.lost), 5) << "  "
                 << padLeft(numberText(car.curve[3]), 5) << "\n";
    });
  }
  if (file.count() == 0) tell(editor, shownPath(editor.file) + " holds no cars");
  if (file.partialBytes())
    tell(editor, shownPath(editor.file) + " ends with a partial record of " + std::to_string(file.partialBytes()) +
                     " bytes, not listed");
}

void showCar(Editor& editor, const std::string& number) {
  const CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  // The raw bytes are kept beside the decoded car, as the filler check at the end looks at them
  // directly.
  const std::string record = recordOf(file, n);
  const CarRecord car = decodeCarRecord(record);
  const auto line = [&](const std::string& label, const std::string& value) {
    editor.out << padRight(label, 16) << value << "\n";
  };
  line("record", std::to_string(n));
  line("name", nameText(car.name));
  line("trans", numberText(car.transCode) + " (" + transText(car.transCode) + ")");
  line("won", numberText(car.won));
  line("lost", numberText(car.lost));
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::time) {
      const std::string speed = std::string(field.name.substr(1));
      // A 0 is marked as missing data only from the 90 mph rung up; at a lower rung it is shown as
      // a plain value. The comparison relies on the record fields of the rungs being numbered in
      // order of speed.
      const bool noData = field.recordField >= k90MphField && numberOf(car, field.recordField) == 0;
      line(std::string(field.name) + " (" + speed + " mph)", carFieldText(car, field) + (noData ? " (no data)" : ""));
    } else if (field.kind == FieldKind::kept) {
      line(std::string(field.name) + " (kept)", carFieldText(car, field));
    }
  }
  for (const CarField& field : carFields()) {
    if (field.kind == FieldKind::name) continue;
    // Skips the first four bytes of the field, its value, and takes the three filler bytes after
    // them.
    const std::string_view filler =
        std::string_view(record).substr(static_cast<std::size_t>(recordFieldOffset(field.recordField)) + 4, 3);
    // Three blanks are the ordinary filler, so a line appears only for a field that holds
    // something else there.
    if (filler == "   ") continue;
    std::string bytes;
    for (const char c : filler) {
      // Room for a blank, two hex digits and the closing zero. The cast to unsigned char keeps a
      // byte such as E9 from being widened to a negative number and printed with eight digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      bytes += hex;
    }
    // Drops the blank in front of the first byte, leaving text such as "00 01 FF".
    line("filler of " + std::string(field.name), bytes.substr(1));
  }
}

void addCar(Editor& editor, const AddOptions& options) {
  CarRecord car;
  std::string error;
  if (!setCarField(car, *findCarField("name"), options.name, error)) failWith(kExitBadCommand, "name: " + error);
  if (!setCarField(car, *findCarField("trans"), options.trans, error)) failWith(kExitBadCommand, "--trans: " + error);
  // The two are equal when both options are missing and also when both are given, so one test
  // refuses both cases.
  if (options.times.empty() == options.roadTest.empty())
    failWith(kExitBadCommand, "give the car's times with --times or --road-test, one of the two");
  if (!options.times.empty())
    setLadderFromTimes(car, options.times);
  else
    setLadderFromRoadTest(car, options.roadTest);

  // The car is complete and checked by now, so a mistyped option never waits for the lock, and
  // other programs are held up only for the copying.
  const FileLock lock = lockForChange(editor);
  const CarFileReading file = openCars(editor);
  refusePartialRecord(editor, file);
  Rewrite rewrite = startRewrite(editor, editor.file);
  copyBytes(file, 0, file.file.size, rewrite);
  put(rewrite, encodeCarRecord(car));
  finish(rewrite);
  // `file` still describes the old version, so the new car's number is one past its count: after 3
  // cars it is record 4.
  const std::size_t number = file.count() + 1;
  editor.out << number << "\n";
  tell(editor, "added record " + std::to_string(number) + " " + quotedName(car) + ":" + ladderText(car));
  warnAbout(editor, number, car);
  warnIfUnreachable(editor, number, number);
}

// The lock comes first because the new record is built from the one now in the file; a count
// raised between reading and writing would otherwise be lost. All assignments are checked before
// the rewrite starts, so one bad assignment leaves the file as it was.
void setFields(Editor& editor, const std::string& number, const std::vector<std::string>& assignments) {
  const FileLock lock = lockForChange(editor);
  const CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  const std::string record = recordOf(file, n);
  CarRecord car = decodeCarRecord(record);
  // Serves twice: to refuse a field given twice, and to tell withFields which fields to take from
  // `car`.
  std::vector<int> recordFields;
  std::string names;
  for (const std::string& assignment : assignments) {
    // Only the first "=" divides, so "name=A=B" sets the name to "A=B".
    const std::size_t equals = assignment.find('=');
    const CarField* field = equals == std::string::npos ? nullptr : findCarField(assignment.substr(0, equals));
    if (!field)
      failWith(kExitBadCommand, quotedText(assignment) +
                                    " is not FIELD=VALUE with a FIELD of name, trans, won, lost, t30 to t100, c9, c10");
    for (const int other : recordFields)
      if (other == field->recordField) failWith(kExitBadCommand, std::string(field->name) + " given twice");
    std::string error;
    if (!setCarField(car, *field, assignment.substr(equals + 1), error))
      failWith(kExitBadCommand, std::string(field->name) + ": " + error);
    recordFields.push_back(field->recordField);
    names += (names.empty() ? "" : ", ") + std::string(field->name);
  }
  const std::string written = withFields(record, car, recordFields);
  rewriteRecord(editor, file, n, written);
  tell(editor, "record " + std::to_string(n) + " " + quotedName(car) + ": set " + names);
  // Decodes the bytes just written, so the warnings concern the record as the file now holds it.
  warnAbout(editor, n, decodeCarRecord(written));
}

void removeCar(Editor& editor, const std::string& number) {
  const FileLock lock = lockForChange(editor);
  const CarFileReading file = openCars(editor);
  const std::size_t n = recordNumber(number, file, editor);
  // Read before the rewrite, because the closing message names the car that is gone.
  const CarRecord car = carOf(file, n);
  const std::size_t count = file.count();
  // An empty record stands for leaving it out; the records behind it each move up by one.
  rewriteRecord(editor, file, n, {});
  std::string moved;
  // `count` is the number before the removal. Removing record 2 of 5 says that records 3 to 5 are
  // now 2 to 4; removing record 4 of 5 says that record 5 is now 4.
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
  // Equal when both N and --all are given (true and true) or neither is (false and false), which
  // are the two cases to refuse.
  if (all == !number.empty()) failWith(kExitBadCommand, "give a record number N or --all, one of the two");
  const FileLock lock = lockForChange(editor);
  const CarFileReading file = openCars(editor);
  const int counts[] = {kWonField, kLostField};
  // Goes through withFields with just the two counts listed, instead of encoding the whole car, so
  // that the other fields are taken from the record's own bytes.
  const auto reset = [&](std::string_view record) {
    CarRecord car = decodeCarRecord(record);
    car.won = 0;
    car.lost = 0;
    return withFields(record, car, counts);
  };
  if (all) {
    Rewrite rewrite = startRewrite(editor, editor.file);
    forEachRecord(file, 1, file.count(), [&](std::size_t, std::string_view record) { put(rewrite, reset(record)); });
    // Starts where the complete records end, so what it copies is any partial record.
    copyBytes(file, static_cast<std::int64_t>(file.count() * kRecordLength), file.file.size, rewrite);
    finish(rewrite);
    tell(editor, "won and lost set to 0 for all " + std::to_string(file.count()) + " cars");
    return;
  }
  const std::size_t n = recordNumber(number, file, editor);
  const std::string record = reset(recordOf(file, n));
  rewriteRecord(editor, file, n, record);
  tell(editor, "won and lost set to 0 for record " + std::to_string(n) + " " + quotedName(decodeCarRecord(record)));
}

void exportCars(Editor& editor, const std::string& csvFile) {
  // An empty name and "-" both mean editor.out.
  const bool toFile = !csvFile.empty() && csvFile != "-";
  // Checked before anything is opened for writing, and by sameFile rather than by comparing the
  // two paths as text, since one file can be reached by different paths.
  if (toFile && sameFile(csvFile, editor.file))
    failWith(kExitBadCommand, terminalSafe(csvFile) + " is the car file: the CSV would take the place of its cars");
  const CarFileReading file = openCars(editor);
  // Stays empty when the export goes to editor.out; `write` below picks its target by that.
  std::optional<Rewrite> csv;
  if (toFile) csv = startRewrite(editor, csvFile, kExportWrite);
  const auto write = [&](const std::string& text) {
    if (csv)
      put(*csv, text);
    else
      editor.out << text;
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
  if (csv) finish(*csv);
  if (file.partialBytes())
    tell(editor, "the partial record at the end of " + shownPath(editor.file) + " (" +
                     std::to_string(file.partialBytes()) + " bytes) is not exported");
  if (!refusal.empty())
    tell(editor, "warning: importing this would be refused at " + refusal + "; racetime-cars check shows what to mend");
}

void importCars(Editor& editor, const std::string& csvFile, bool replace) {
  // Opened before the lock is taken, so a mistyped CSV name fails at once without waiting for
  // another program.
  const FileReader csv = reading(csvFile, [&] { return openForReading(csvFile); });
  const FileLock lock = lockForChange(editor);
  // Stays empty with `replace`: the old cars are not needed then, so the car file may be missing
  // or end with a partial record.
  std::optional<CarFileReading> file;
  if (!replace) {
    file = openCars(editor);
    refusePartialRecord(editor, *file);
  }
  const std::size_t before = file ? file->count() : 0;
  // The new car file is begun with the first car, so that a CSV without any
  // leaves the file as it was.
  std::optional<Rewrite> rewrite;
  // When adding, the old file is copied whole before the first new record; when replacing, the new
  // version starts out empty.
  const auto begin = [&] {
    rewrite = startRewrite(editor, editor.file);
    if (file) copyBytes(*file, 0, file->file.size, *rewrite);
  };
  std::size_t added = 0;
  std::int64_t position = 0;
  // Hands the CSV over piece by piece. `position` remembers where the next read starts, so the
  // import never needs the whole CSV in memory.
  const CsvSource source = [&](std::span<char> bytes) {
    const std::size_t got = reading(csvFile, [&] { return readAt(csv, position, bytes); });
    position += static_cast<std::int64_t>(got);
    return got;
  };
  // Records go into the new version as they are parsed, even though a later line may still be bad.
  // The check for an error comes before finish, so a bad line drops them all together.
  const std::string error = importCsv(source, [&](std::string_view record) {
    if (!rewrite) begin();
    put(*rewrite, record);
    ++added;
  });
  if (!error.empty()) failWith(kExitFailed, terminalSafe(csvFile) + ": " + error + "; nothing imported");
  if (added == 0 && !replace) {
    tell(editor, terminalSafe(csvFile) + " holds no cars; nothing added");
    return;
  }
  // Reached without a rewrite only when replacing from a CSV without cars; the car file then
  // becomes empty.
  if (!rewrite) begin();
  finish(*rewrite);
  if (replace)
    tell(editor, shownPath(editor.file) + " now holds the " + std::to_string(added) + (added == 1 ? " car" : " cars") +
                     " of " + terminalSafe(csvFile));
  else
    tell(editor, "added " + std::to_string(added) + (added == 1 ? " car" : " cars") + " as records " +
                     std::to_string(before + 1) + " to " + std::to_string(before + added));
  warnIfUnreachable(editor, before + 1, before + added);
}

// The findings go to editor.out and the closing count to editor.err. The status is kExitFailed as
// soon as anything is found, so a script can go by it alone.
int checkCars(Editor& editor) {
  const CarFileReading file = openCars(editor);
  std::size_t found = 0;
  forEachRecord(file, 1, file.count(), [&](std::size_t n, std::string_view record) {
    const CarRecord car = decodeCarRecord(record);
    for (const std::string& text : checkCar(car)) {
      editor.out << "record " << n << " " << quotedName(car) << ": " << text << "\n";
      ++found;
    }
  });
  for (const std::string& text : checkFileLength(file.file.size)) {
    editor.out << shownPath(editor.file) << ": " << text << "\n";
    ++found;
  }
  tell(editor, shownPath(editor.file) + ": " + std::to_string(file.count()) +
                   (file.count() == 1 ? " car, " : " cars, ") +
                   (found == 0   ? "nothing found"
                    : found == 1 ? "1 problem found"
                                 : std::to_string(found) + " problems found"));
  return found == 0 ? kExitDone : kExitFailed;
}

void newCarFile(Editor& editor, bool samples, bool force) {
  const FileLock lock = lockForChange(editor);
  std::error_code ignored;
  // is_symlink is needed as well, because exists follows a link and reports false when its target
  // is missing. The error_code forms do not throw; a path that cannot be looked at counts as not
  // there, and the write itself then reports what is wrong.
  if (!force && (std::filesystem::exists(editor.file, ignored) || std::filesystem::is_symlink(editor.file, ignored)))
    failWith(kExitFailed, shownPath(editor.file) + " is there already; --force replaces it");
  Rewrite rewrite = startRewrite(editor, editor.file);
  // Without samples this puts no bytes, and finish still makes the file: one of length 0, which
  // the other commands read as holding no cars.
  put(rewrite, samples ? sampleCarFileBytes() : std::string());
  finish(rewrite);
  if (samples)
    tell(editor,
         "made " + shownPath(editor.file) + " with the " + std::to_string(sampleCars().size()) + " sample cars");
  else
    tell(editor, "made " + shownPath(editor.file) + ", with no cars");
}

}  // namespace racetime
