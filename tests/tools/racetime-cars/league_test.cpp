// The league: every pair raced by the race's own rules, the same tallies on
// any number of threads, and the same races as racetime's own, headless,
// started at the same moment at the same pace.

#include "league.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "console/text/screen_text.h"
#include "console/text/template.h"
#include "model/car_file.h"
#include "model/race/one_race.h"
#include "model/sample_cars.h"
#include "support/case_name.h"
#include "support/race_test_cars.h"
#include "support/stage_run.h"
#include "support/test_folder.h"
#include "system/time/given_time.h"
#include "system/time/pass_interval.h"
#include "tools/editor_run.h"

namespace racetime {
namespace {

std::vector<CarRecord> carsOf(const std::string& bytes) {
  std::vector<CarRecord> cars;
  for (std::size_t at = 0; at + kCarRecordLength <= bytes.size(); at += kCarRecordLength)
    cars.push_back(decodeCarRecord(std::string_view(bytes).substr(at)));
  return cars;
}

TEST(League, RacesEveryPairOnceOrBothWaysAndCountsEachRaceOnce) {
  const std::vector<CarRecord> cars = carsOf(sampleCarFileBytes());
  for (const bool bothWays : {false, true}) {
    SCOPED_TRACE(bothWays ? "both ways" : "once");
    LeagueRules rules;
    rules.bothWays = bothWays;
    const std::vector<CarTally> tallies = runLeague(cars, rules);
    ASSERT_EQ(tallies.size(), cars.size());
    int won = 0, lost = 0, ties = 0;
    for (const CarTally& tally : tallies) {
      EXPECT_EQ(tally.races(), static_cast<int>(cars.size() - 1) * (bothWays ? 2 : 1));
      won += tally.won;
      lost += tally.lost;
      ties += tally.ties;
    }
    EXPECT_EQ(won, lost);
    EXPECT_EQ(ties % 2, 0);
    EXPECT_EQ(won + ties / 2, leagueRaces(static_cast<std::int64_t>(cars.size()), bothWays));
  }
  EXPECT_EQ(leagueRaces(1000, false), 499'500);
  EXPECT_EQ(leagueRaces(1000, true), 999'000);
  EXPECT_EQ(leagueRaces(1, false), 0);
  EXPECT_EQ(leagueRaces(0, true), 0);
}

TEST(League, ATwoCarLeagueIsTheirOneRace) {
  const std::vector<CarRecord> cars = {carsOf(sampleCarFileBytes())[0], carsOf(sampleCarFileBytes())[1]};
  LeagueRules rules;
  rules.carScale = 0.5f;
  rules.passInterval = *passIntervalFromText("3");
  rules.startTimeOfDay = *timeOfDayFromText("08:15:30");
  const RaceFinish finish = runOneRace(cars[0], cars[1], rules.carScale,
                                       passClock(rules.startTimeOfDay, rules.passInterval, mostPasses(rules.carScale)));
  ASSERT_NE(finish.outcome, RaceOutcome::deadTie);
  const std::vector<CarTally> tallies = runLeague(cars, rules);
  const std::size_t winner = finish.outcome == RaceOutcome::car1Won ? 0 : 1;
  EXPECT_EQ(tallies[winner].won, 1);
  EXPECT_EQ(tallies[1 - winner].lost, 1);
  EXPECT_EQ(tallies[winner].bestTakeover, takeoverPercent(finish.lead, finish.winnerPosition));
  EXPECT_EQ(tallies[winner].averageTakeover(), tallies[winner].bestTakeover);
  EXPECT_EQ(tallies[1 - winner].averageTakeover(), 0);
}

// ---- The same races as racetime's --------------------------------------

// A small car file whose races, every pair once, end in every way: car 1
// and car 2 wins, dead ties, ends by data and at the scale.
// Counts that are no whole numbers or too large to grow in single
// precision, and filler bytes that are not blanks, show that the counts are
// raised and the records written as a race writes them.
std::string smallCarFile() {
  std::string bytes = carFileBytes({
      quickToItsEnd("QUICK"),                                              // out of data at pass 7
      climbsFromTheStart("CLIMBER"),                                       // a band a pass, to 100 mph
      raceCar("STEADY", {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0}, 3, 5),  // past the scale at pass 204
      raceCar("RUNAWAY", {-1, -1, -1, -1, -1, -1, -1, 1e30f, 0, 0}),       // band 8 for ever
      raceCar("TWIN OF STEADY", {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0}, 0.5f, 1e8f),
  });
  for (const std::size_t record : {0, 4}) bytes.replace(record * kCarRecordLength + 25 + 4, 3, "\x00\x11\xEE", 3);
  return bytes;
}

// Five of the sample cars, two of them with the same ladder.
std::string sampleSubset() {
  std::string bytes;
  for (const int record : {1, 2, 6, 15, 3})
    bytes += sampleCarFileBytes().substr(static_cast<std::size_t>(record - 1) * kCarRecordLength, kCarRecordLength);
  return bytes;
}

struct LeagueCase {
  const char* what;
  std::string (*carFile)();
  const char* scale;      // as the league takes it
  const char* scaleKeys;  // the same at racetime's menu
  const char* passRate;
  const char* startTime;  // when every race's clock starts
  bool sound;             // with the sound on, the countdown's two pauses come first
};

void PrintTo(const LeagueCase& c, std::ostream* out) { *out << c.what; }

// What the finish screen of a race in racetime shows.
struct Finish {
  std::string winnerLine;  // row 14 from column 46
  std::string endMessage;  // row 18 from column 5
  std::string clockLine;   // row 16 from column 5
  std::string takeover;    // row 18 from column 46
  int box1[2] = {-1, -1};  // the light green car boxes, first and last x
  int box2[2] = {-1, -1};
  bool operator==(const Finish&) const = default;
};

void PrintTo(const Finish& f, std::ostream* out) {
  *out << "{" << f.winnerLine << " | " << f.endMessage << " | " << f.clockLine << " | " << f.takeover << " | "
       << f.box1[0] << "-" << f.box1[1] << " " << f.box2[0] << "-" << f.box2[1] << "}";
}

void boxOn(const Screen& screen, int y, int (&box)[2]) {
  for (int x = 0; x < 640; ++x)
    if (screen.at(x, y) == 10) {
      if (box[0] < 0) box[0] = x;
      box[1] = x;
    }
}

Finish finishOnScreen(const StageRun& run) {
  const int at = run.firstIdleShowing(15, "PRESS ANY KEY TO CONTINUE");
  Finish finish;
  if (at == 0) return finish;
  finish.winnerLine = run.row(at, 14).substr(45, 29);
  finish.endMessage = run.row(at, 18).substr(4, 39);
  finish.clockLine = run.row(at, 16).substr(4, 13);
  finish.takeover = run.row(at, 18).substr(45, 17);
  boxOn(run.idle(at), 179, finish.box1);
  boxOn(run.idle(at), 195, finish.box2);
  return finish;
}

std::string formatted(const char* format, double value) {
  Template t;
  setTemplate(t, format);
  return formatNumber(t, value);
}

// The finish screen the league's race of the same two cars would show.
Finish finishOfLeagueRace(const RaceFinish& race, const CarRecord& car1, const CarRecord& car2) {
  Finish finish;
  const RaceState& state = race.race;
  const CarRecord& ended = carThatEnded(state) == 1 ? car1 : car2;
  const char* reason = state.endReason == 1       ? " exceded MAX  "
                       : carThatEnded(state) == 1 ? "exceded scale"
                                                  : " exceded scale";
  finish.endMessage = (ended.name + reason).substr(0, 39);
  finish.endMessage.resize(39, ' ');
  finish.clockLine = formatted("Clock ####.##", state.raceClock);
  if (race.outcome == RaceOutcome::deadTie) {
    finish.winnerLine = " ITS A DEAD TIE !            ";
    finish.takeover = std::string(17, ' ');
  } else {
    finish.winnerLine = (race.outcome == RaceOutcome::car1Won ? car1 : car2).name + " WON";
    finish.takeover = formatted("TAKEOVER  ###.##%", takeoverPercent(race.lead, race.winnerPosition));
  }
  const auto box = [&](float position, int(&out)[2]) {
    out[0] = std::max(0, static_cast<int>(std::nearbyint(position - state.carLength)));
    out[1] = std::min(639, static_cast<int>(std::nearbyint(position)));
  };
  box(state.car1.position, finish.box1);
  box(state.car2.position, finish.box2);
  return finish;
}

class LeagueAsRacetime : public ::testing::TestWithParam<LeagueCase> {};

TEST_P(LeagueAsRacetime, SameRacesAndSameFileBytes) {
  const LeagueCase& c = GetParam();
  const std::string original = c.carFile();
  const std::vector<CarRecord> cars = carsOf(original);
  const Nanos start = *timeOfDayFromText(c.startTime);
  const Nanos interval = *passIntervalFromText(c.passRate);
  const float carScale = std::string(c.scale) == "short" ? 4 : std::string(c.scale) == "long" ? 0.5f : 1;
  const PassClock clock = passClock(start, interval, mostPasses(carScale));

  // Every pair in racetime, one run each, the car file going on from run to
  // run; the start key comes so that the race clock starts at `start`.
  StageSetup setup;
  setup.startTimeOfDay = start - 60 * kNanosPerSecond;
  setup.passInterval = interval;
  const std::string startKeyAt = c.sound ? "58.9" : "60";
  std::string bytes = original;
  std::vector<CarTally> counted(cars.size());
  std::vector<RaceOutcome> outcomes;
  std::vector<int> endReasons;
  for (std::size_t i = 0; i < cars.size(); ++i)
    for (std::size_t j = i + 1; j < cars.size(); ++j) {
      SCOPED_TRACE(cars[i].name + " against " + cars[j].name);
      const std::string keys = std::string(c.sound ? "" : "T") + c.scaleKeys + "S" + std::to_string(i + 1) +
                               "{Enter}S" + std::to_string(j + 1) + "{Enter}x{at " + startKeyAt + "}xE";
      const StageRun run = runStages(keys, bytes, setup);
      ASSERT_EQ(run.exitStatus, 0);
      const RaceFinish league = runOneRace(cars[i], cars[j], carScale, clock);
      EXPECT_EQ(finishOnScreen(run), finishOfLeagueRace(league, cars[i], cars[j]));
      outcomes.push_back(league.outcome);
      endReasons.push_back(league.race.endReason);
      bytes = run.carFileAfter;
    }
  // The cases between them end in every way.
  const auto has = [](const auto& list, auto value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  };
  EXPECT_TRUE(has(outcomes, RaceOutcome::car1Won));
  EXPECT_TRUE(has(outcomes, RaceOutcome::car2Won));
  EXPECT_TRUE(has(outcomes, RaceOutcome::deadTie));
  EXPECT_TRUE(has(endReasons, 1));
  EXPECT_TRUE(has(endReasons, 2));

  // The league of the whole file, recorded: the bytes racetime left.
  const TestFolder folder;
  writeFileBytes(folder.path / "CARS.REF", original);
  const EditorRun league = runEditor(
      folder.path, {"league", "--scale", c.scale, "--pass-rate", c.passRate, "--start-time", c.startTime, "--record"});
  EXPECT_EQ(league.status, 0) << league.err;
  EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), bytes);
}

const LeagueCase kLeagueCases[] = {
    {"small file, Medium, one pass a tick from noon", smallCarFile, "medium", "", "1", "12:00:00", false},
    {"small file, Short, a pass every two ticks, with the countdown", smallCarFile, "short", "LS", "0.5", "12:00:00",
     true},
    {"sample cars, Long, two passes a tick, across midnight", sampleSubset, "long", "LL", "2", "23:59:58", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeagueAsRacetime, ::testing::ValuesIn(kLeagueCases), CaseNamedByWhat());

}  // namespace
}  // namespace racetime
