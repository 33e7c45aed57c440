// The league command: every car raced against every other, the standings
// printed, and with --record the wins and losses written into the car file.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>

#include "car_check.h"
#include "car_file_rewrite.h"
#include "car_text.h"
#include "commands.h"
#include "league.h"
#include "league_progress.h"
#include "league_table.h"
#include "model/car_file.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"

namespace racetime {

namespace {

float carScaleOf(const std::string& scale) {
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
  for (const CarTally& tally : tallies) decided += static_cast<std::size_t>(tally.won);
  if (decided == 0) {
    tell(editor, "every race was a dead tie: nothing to record");
    return;
  }
  const FileLock lock = lockForChange(editor);
  CarFileReading file = openCars(editor);
  const auto changed = [&](const std::string& how) {
    failWith(kExitFailed, shownPath(editor.file) + " changed while the league ran (" + how + "); nothing recorded");
  };
  if (file.count() < raced.size()) changed("it holds " + std::to_string(file.count()) + " cars now");
  Rewrite rewrite = startRewrite(editor, editor.file);
  forEachRecord(file, 1, raced.size(), [&](std::size_t n, std::string_view record) {
    const CarRecord now = decodeCarRecord(record);
    if (!sameCar(now, raced[n - 1])) changed("record " + std::to_string(n) + " holds another car now");
    const CarTally& tally = tallies[n - 1];
    put(rewrite, tally.won + tally.lost > 0 ? encodeCarRecord(withLeagueCounts(now, tally)) : std::string(record));
  });
  copyBytes(file, static_cast<std::int64_t>(raced.size() * kRecordLength), file.file.size, rewrite);
  finish(rewrite, file);
  tell(editor, "recorded " + countText(decided, "won race", "won races") + " in " + shownPath(editor.file));
}

}  // namespace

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
  std::snprintf(startText, sizeof startText, "%02d:%02d:%02d", startSecond / 3600, startSecond / 60 % 60,
                startSecond % 60);
  rules.bothWays = options.bothWays;

  CarFileReading file = openCars(editor);
  const std::size_t count = std::min<std::size_t>(file.count(), kReachableRecords);
  if (count < 2)
    failWith(kExitFailed, shownPath(editor.file) + " holds " + (count == 0 ? "no cars" : "1 car") +
                              ": a league needs two cars or more");
  if (const std::string unraced = unreachableRecords(1, static_cast<std::int64_t>(file.count())); !unraced.empty())
    tell(editor, unraced + ": not raced");
  if (file.partialBytes())
    tell(editor, shownPath(editor.file) + " ends with a partial record of " + std::to_string(file.partialBytes()) +
                     " bytes, not raced");
  std::vector<CarRecord> cars;
  cars.reserve(count);
  forEachRecord(file, 1, count, [&](std::size_t, std::string_view record) { cars.push_back(decodeCarRecord(record)); });
  closeReader(file.file);  // the cars are read: --record may replace the file (Windows replaces no open file)

  ProgressLine line{editor.err};
  std::function<void(const LeagueProgress&)> progress;
  if (options.progress) progress = [&line](const LeagueProgress& now) { line.show(now); };
  const std::vector<CarTally> tallies = runLeague(cars, rules, options.threads, progress);
  line.erase();
  if (options.raced) options.raced();

  const std::vector<Standing> standings = standingsOf(tallies);
  if (options.form == OutputForm::json)
    editor.out << standingsJson(standings, cars,
                                {options.scale, *decimalNumber(options.passRate), startText, options.bothWays});
  else if (options.form == OutputForm::csv)
    editor.out << standingsCsv(standings, cars);
  else
    editor.out << standingsTable(standings, cars);
  editor.out.flush();
  if (options.record) recordLeague(editor, cars, tallies);
}

}  // namespace racetime
