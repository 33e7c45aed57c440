// Programs that use one car file at the same time, as real processes: a race
// whose car file the editor (or a second race) changes at each moment that
// matters, writers that wait for each other's lock, many editors at once.
// The moments are reached through the key script's {stop}: racetime stops
// itself there, the test acts and lets it go on; no sleep decides anything.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "car_csv.h"
#include "model/car_file.h"
#include "model/car_record.h"
#include "model/sample_cars.h"
#include "stages/race/race_result.h"
#include "support/case_name.h"
#include "support/held_lock.h"
#include "support/test_folder.h"
#include "tools/editor_run.h"
#include "tools/program_start.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// The race: sample cars 2 (Buick Regal GS, the winner) and 3 (Yugo GVL),
// each key at an idle point, the continue key at second 60.
constexpr int kCar1 = 2;
constexpr int kCar2 = 3;
const std::string kCarsChosen = "S2{Enter}S3{Enter}";
const std::string kToTheEnd = "{at 60}xE";
const std::string kNotRecordedLine = std::string("racetime: ") + kNotRecorded[0] + " " + kNotRecorded[1];

std::string recordOf(const std::string& bytes, int n) {
  return bytes.substr(static_cast<std::size_t>(n - 1) * 116, 116);
}

// `bytes` with the race's result added as the program writes it: car 1's won
// and car 2's lost one more, both records in the written form.
std::string withResult(const std::string& bytes) {
  std::string after = bytes;
  CarRecord winner = decodeCarRecord(recordOf(bytes, kCar1));
  CarRecord loser = decodeCarRecord(recordOf(bytes, kCar2));
  winner.won += 1;
  loser.lost += 1;
  after.replace((kCar1 - 1) * 116, 116, encodeCarRecord(winner));
  after.replace((kCar2 - 1) * 116, 116, encodeCarRecord(loser));
  return after;
}

// Virtual seconds since the start for a tone log's unit (1/32 clock tick).
double secondsOfUnit(long long unit) { return static_cast<double>(unit) / 32 * 65536 / 1193180; }

// Moments of the race learnt from a run of it: the virtual second in the
// middle of its passes, and one inside the pause after the winner's last
// typed letter, the last wait before the result is written.
struct RaceMoments {
  double duringPasses = 0;
  double beforeWriteBack = 0;
};

RaceMoments learnMoments() {
  const TestFolder folder;
  writeFileBytes(folder.path / "CARS.REF", sampleCarFileBytes());
  const EditorRun run = runProgram(RACETIME_BINARY, folder.path,
                                   {"--headless", "--keys", kCarsChosen + "xx" + kToTheEnd, "--tone-log", "tones"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream log(readFileBytes(folder.path / "tones"));
  double start = -1;          // the countdown's last tone: the race clock starts
  std::vector<double> typed;  // the winner's line, letter by letter
  for (long long unit = 0, hz = 0, length = 0; log >> unit >> hz >> length;) {
    if (hz == 1500) start = secondsOfUnit(unit);
    if (hz == 66) typed.push_back(secondsOfUnit(unit));
  }
  EXPECT_GT(start, 0);
  EXPECT_EQ(typed.size(), 29u);
  if (typed.empty()) return {};
  return {(start + typed.front()) / 2, typed.back() + 0.02};
}

const RaceMoments& moments() {
  static const RaceMoments learnt = learnMoments();
  return learnt;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

struct Moment {
  const char* what;
  std::function<std::string()> keys;  // the script, with its {stop}
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.what; }

const Moment kMoments[] = {
    {"at the list", [] { return "S2{Enter}S{stop}3{Enter}xx" + kToTheEnd; }},
    {"at the chart", [] { return kCarsChosen + "{stop}xx" + kToTheEnd; }},
    {"at the set-up", [] { return kCarsChosen + "x{stop}x" + kToTheEnd; }},
    {"during the passes",
     [] { return kCarsChosen + "xx{at " + secondsText(moments().duringPasses) + "}{stop}" + kToTheEnd; }},
    {"just before the write-back",
     [] { return kCarsChosen + "xx{at " + secondsText(moments().beforeWriteBack) + "}{stop}" + kToTheEnd; }},
};

// What is done to the car file while the race is stopped, and whether the
// race's result can still be recorded afterwards.
struct Change {
  const char* what;
  std::function<void(const fs::path& folder)> make;
  bool recorded;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.what; }

void editor(const fs::path& folder, const std::vector<std::string>& args) {
  const EditorRun run = runEditor(folder, args);
  ASSERT_EQ(run.status, 0) << run.err;
}

// Sample cars 1 and 2 as CSV: fewer cars than the race's car 2 needs.
std::string twoCarsCsv() {
  std::vector<CarRecord> cars;
  for (int n = 1; n <= 2; ++n) cars.push_back(decodeCarRecord(recordOf(sampleCarFileBytes(), n)));
  return exportCsv(cars);
}

const Change kChanges[] = {
    {"remove of a car before them",
     [](const fs::path& f) {
       editor(f, {"remove", "1"});
     },
     false},
    {"remove of a car after them",
     [](const fs::path& f) {
       editor(f, {"remove", "10"});
     },
     true},
    {"new --force",
     [](const fs::path& f) {
       editor(f, {"new", "--force"});
     },
     false},
    {"import --replace with fewer cars",
     [](const fs::path& f) {
       writeFileBytes(f / "two.csv", twoCarsCsv());
       editor(f, {"import", "two.csv", "--replace"});
     },
     false},
    {"set of a raced car's curve",
     [](const fs::path& f) {
       editor(f, {"set", "3", "t60=14.9"});
     },
     false},
    {"set of a raced car's name",
     [](const fs::path& f) {
       editor(f, {"set", "2", "name=Regal"});
     },
     false},
    {"set of a raced car's counts",
     [](const fs::path& f) {
       editor(f, {"set", "3", "won=7", "lost=4"});
     },
     true},
    {"set of another car",
     [](const fs::path& f) {
       editor(f, {"set", "5", "won=9", "name=Five"});
     },
     true},
    {"a second racetime's race of the same cars",
     [](const fs::path& f) {
       const EditorRun second =
           runProgram(RACETIME_BINARY, f, {"--headless", "--keys", kCarsChosen + "xx" + kToTheEnd});
       ASSERT_EQ(second.status, 0) << second.err;
     },
     true},
};

class ChangedDuringTheRace : public ::testing::TestWithParam<std::tuple<Moment, Change>> {
 protected:
  TestFolder folder;
};

// Whether any shot of the run shows the not-recorded lines in the status window.
bool shotsSayNotRecorded(const fs::path& shots) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().extension() != ".txt") continue;
    std::istringstream screen(readFileBytes(entry.path()));
    std::vector<std::string> rows;
    for (std::string row; std::getline(screen, row);) rows.push_back(row);
    if (rows.size() >= 18 && rows[16].find(std::string("?") + kNotRecorded[0]) != std::string::npos &&
        rows[17].find(std::string("?") + kNotRecorded[1]) != std::string::npos)
      return true;
  }
  return false;
}

TEST_P(ChangedDuringTheRace, NoCarIsLostAndEveryRecordedCountIsKept) {
  const auto& [moment, change] = GetParam();
  writeFileBytes(folder.path / "CARS.REF", sampleCarFileBytes());
  StartedProgram race =
      startProgram(RACETIME_BINARY, folder.path, {"--headless", "--keys", moment.keys(), "--shots", "shots"});
  ASSERT_TRUE(waitUntilStopped(race)) << finishProgram(race).err;
  EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), sampleCarFileBytes()) << "nothing written before the stop";
  change.make(folder.path);
  const std::string changed = readFileBytes(folder.path / "CARS.REF");
  resume(race);
  const EditorRun ended = finishProgram(race);
  EXPECT_EQ(ended.status, 0) << ended.err;
  const std::string after = readFileBytes(folder.path / "CARS.REF");
  if (change.recorded) {
    EXPECT_EQ(after, withResult(changed));
    EXPECT_EQ(ended.err.find(kNotRecordedLine), std::string::npos) << ended.err;
  } else {
    EXPECT_EQ(after, changed) << "nothing of the result written";
    EXPECT_EQ(ended.err, kNotRecordedLine + "\n");
    EXPECT_TRUE(shotsSayNotRecorded(folder.path / "shots"));
  }
  std::vector<std::string> left = folder.entries();
  std::erase_if(left, [](const std::string& name) { return name == "shots" || name == "two.csv"; });
  EXPECT_EQ(left, std::vector<std::string>{"CARS.REF"}) << "no copy left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedDuringTheRace,
                         ::testing::Combine(::testing::ValuesIn(kMoments), ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<Moment, Change>>& param) {
                           return caseName(std::string(std::get<1>(param.param).what) + " " +
                                           std::get<0>(param.param).what);
                         });

// Puts `bytes` in the file's place as a writer does: a new file renamed over it.
void replaceFile(const fs::path& file, const std::string& bytes) {
  writeFileBytes(file.string() + ".new", bytes);
  fs::rename(file.string() + ".new", file);
}

class SharedCarFile : public ::testing::Test {
 protected:
  void SetUp() override { writeFileBytes(carFile(), sampleCarFileBytes()); }
  fs::path carFile() const { return folder.path / "CARS.REF"; }
  TestFolder folder;
};

// racetime finds the file locked as it comes to write its result: it says
// so, waits, and then writes into the file the holder left (the holder
// replaced it meanwhile, with a count of its own raised), keeping that count.
TEST_F(SharedCarFile, RacetimeWaitsForTheLockAndKeepsTheHoldersChange) {
  HeldLock holder(carFile());
  StartedProgram race =
      startProgram(RACETIME_BINARY, folder.path, {"--headless", "--keys", kCarsChosen + "xx" + kToTheEnd});
  ASSERT_TRUE(readErrorUntil(race, std::string("racetime: ") + kWaitingToRecord + "\n")) << race.err;
  CarRecord raised = decodeCarRecord(recordOf(sampleCarFileBytes(), kCar1));
  raised.won = 5;
  std::string meanwhile = sampleCarFileBytes();
  meanwhile.replace((kCar1 - 1) * 116, 116, encodeCarRecord(raised));
  replaceFile(carFile(), meanwhile);
  holder.release();
  const EditorRun ended = finishProgram(race);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, std::string("racetime: ") + kWaitingToRecord + "\n");
  EXPECT_EQ(readFileBytes(carFile()), withResult(meanwhile));
}

// The editor finds the file locked: it says so, waits, and makes its change
// in the file the holder left.
TEST_F(SharedCarFile, TheEditorWaitsForTheLockAndChangesTheFileTheHolderLeft) {
  HeldLock holder(carFile());
  StartedProgram set = startProgram(RACETIME_CARS_BINARY, folder.path, {"set", "5", "won=9"});
  ASSERT_TRUE(
      readErrorUntil(set, "racetime-cars: CARS.REF is being changed by another program; waiting up to 5 seconds\n"))
      << set.err;
  const std::string meanwhile = sampleCarFileBytes() + recordOf(sampleCarFileBytes(), 1);  // a car added
  replaceFile(carFile(), meanwhile);
  holder.release();
  const EditorRun ended = finishProgram(set);
  EXPECT_EQ(ended.status, 0) << ended.err;
  CarRecord five = decodeCarRecord(recordOf(meanwhile, 5));
  five.won = 9;
  std::string expected = meanwhile;
  expected.replace(4 * 116 + 102, 7, encodeCarRecord(five).substr(102, 7));
  EXPECT_EQ(readFileBytes(carFile()), expected);
}

// A league finds the file locked as it records: it says so, waits, and adds
// its wins and losses to the counts of the file the holder left.
TEST_F(SharedCarFile, ALeagueWaitsForTheLockAndRecordsOnTheCountsTheHolderLeft) {
  CarRecord raised = decodeCarRecord(recordOf(sampleCarFileBytes(), kCar1));
  raised.won = 5;
  std::string meanwhile = sampleCarFileBytes();
  meanwhile.replace((kCar1 - 1) * 116, 116, encodeCarRecord(raised));
  // What the league records on that file when nothing holds it.
  const TestFolder alone;
  writeFileBytes(alone.path / "CARS.REF", meanwhile);
  ASSERT_EQ(runEditor(alone.path, {"league", "--record"}).status, 0);

  HeldLock holder(carFile());
  StartedProgram league = startProgram(RACETIME_CARS_BINARY, folder.path, {"league", "--record"});
  ASSERT_TRUE(
      readErrorUntil(league, "racetime-cars: CARS.REF is being changed by another program; waiting up to 5 seconds\n"))
      << league.err;
  replaceFile(carFile(), meanwhile);
  holder.release();
  const EditorRun ended = finishProgram(league);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(readFileBytes(carFile()), readFileBytes(alone.path / "CARS.REF"));
}

// The holder moved the cars (one removed): the league's counts would go to
// other cars, so it records nothing.
TEST_F(SharedCarFile, ALeagueRecordsNothingWhenTheCarsMovedMeanwhile) {
  HeldLock holder(carFile());
  StartedProgram league = startProgram(RACETIME_CARS_BINARY, folder.path, {"league", "--record"});
  ASSERT_TRUE(
      readErrorUntil(league, "racetime-cars: CARS.REF is being changed by another program; waiting up to 5 seconds\n"))
      << league.err;
  const std::string meanwhile = sampleCarFileBytes().substr(116);  // record 1 removed
  replaceFile(carFile(), meanwhile);
  holder.release();
  const EditorRun ended = finishProgram(league);
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find("racetime-cars: CARS.REF changed while the league ran (it holds 25 cars now); nothing "
                           "recorded\n"),
            std::string::npos)
      << ended.err;
  EXPECT_EQ(readFileBytes(carFile()), meanwhile);
}

// A holder that does not let go: the editor gives up after its few seconds,
// says so and changes nothing.
TEST_F(SharedCarFile, TheEditorGivesUpOnALockHeldTooLong) {
  HeldLock holder(carFile());
  const EditorRun set = runEditor(folder.path, {"set", "5", "won=9"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err,
            "racetime-cars: CARS.REF is being changed by another program; waiting up to 5 seconds\n"
            "racetime-cars: CARS.REF was still being changed by another program after 5 seconds; nothing changed, try "
            "again\n");
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// Commands that only read take no lock: they read a whole file, old or new.
TEST_F(SharedCarFile, ReadingCommandsDoNotWaitForTheLock) {
  HeldLock holder(carFile());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"show", "2"}, {"export"}}) {
    SCOPED_TRACE(args[0]);
    const EditorRun run = runEditor(folder.path, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// Twenty editors started at once, each with a change of its own: every change
// is in the file, or its command failed with status 1 and said why.
void runTwentyAtOnce(const fs::path& folder, const std::function<std::vector<std::string>(int)>& argsOf,
                     std::vector<EditorRun>& runs) {
  std::vector<StartedProgram> started;
  for (int i = 0; i < 20; ++i) started.push_back(startProgram(RACETIME_CARS_BINARY, folder, argsOf(i)));
  for (StartedProgram& program : started) runs.push_back(finishProgram(program));
}

TEST_F(SharedCarFile, TwentyAddsAtOnceAreAllInTheFile) {
  std::vector<EditorRun> runs;
  runTwentyAtOnce(
      folder.path,
      [](int i) {
        return std::vector<std::string>{"add", "Parallel " + std::to_string(i), "--trans", "1", "--times", "30=2,60=5"};
      },
      runs);
  const std::string after = readFileBytes(carFile());
  ASSERT_EQ(after.size() % 116, 0u);
  std::multiset<std::string> names;
  for (std::size_t n = 1; n <= after.size() / 116; ++n)
    names.insert(decodeCarRecord(recordOf(after, static_cast<int>(n))).name);
  EXPECT_EQ(after.substr(0, sampleCarFileBytes().size()), sampleCarFileBytes()) << "the cars that were there kept";
  std::size_t added = 0;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    std::string name = "Parallel " + std::to_string(i);
    name.resize(25, ' ');
    if (runs[i].status == 0) {
      EXPECT_EQ(names.count(name), 1u) << runs[i].err;
      ++added;
    } else {
      EXPECT_EQ(runs[i].status, 1);
      EXPECT_EQ(names.count(name), 0u);
      EXPECT_NE(runs[i].err.find("nothing changed"), std::string::npos) << runs[i].err;
    }
  }
  EXPECT_EQ(after.size() / 116, sampleCars().size() + added);
}

TEST_F(SharedCarFile, TwentySetsAtOnceAreAllInTheFile) {
  std::vector<EditorRun> runs;
  runTwentyAtOnce(
      folder.path,
      [](int i) {
        return std::vector<std::string>{"set", std::to_string(i + 1), "won=" + std::to_string(100 + i),
                                        "lost=" + std::to_string(200 + i)};
      },
      runs);
  const std::string after = readFileBytes(carFile());
  ASSERT_EQ(after.size(), sampleCarFileBytes().size());
  for (int i = 0; i < 26; ++i) {
    SCOPED_TRACE(i);
    const CarRecord now = decodeCarRecord(recordOf(after, i + 1));
    const CarRecord was = decodeCarRecord(recordOf(sampleCarFileBytes(), i + 1));
    EXPECT_TRUE(sameCar(now, was));
    const bool changed = i < 20 && runs[i].status == 0;
    if (i < 20 && !changed) {
      EXPECT_EQ(runs[i].status, 1);
      EXPECT_NE(runs[i].err.find("nothing changed"), std::string::npos) << runs[i].err;
    }
    EXPECT_EQ(now.won, changed ? 100 + i : was.won);
    EXPECT_EQ(now.lost, changed ? 200 + i : was.lost);
  }
}

}  // namespace
}  // namespace racetime
