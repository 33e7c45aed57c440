// The result of a won race over whole headless runs: the winner's typed line,
// the counts in the car file's bytes, the write-back and its failures.

#include "stages/race/race_result.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/main_flow.h"
#include "console/text/screen_text.h"
#include "support/file_faults.h"
#include "support/held_lock.h"
#include "support/stage_run.h"
#include "support/test_console.h"
#include "support/test_folder.h"
#include "support/test_records.h"
#include "system/files/record_file.h"

namespace racetime {
namespace {

constexpr const char* kContinue = "PRESS ANY KEY TO CONTINUE       ";

// Six times of 0.5 s and no 90 mph time: band 2 at the 11th pass (the clock
// then 10 ticks, 0.549 s), out of data at the 16th, 10 + 2 + ... + 6 = 30
// pixels on. Against it a car a band up at each of the first seven passes and
// then in band 8 is 2 + ... + 7 + 9 x 8 = 99 pixels on and wins by 69.70 %.
// The race is long enough for the countdown's last tone to end first.
const std::array<float, 10> kQuickToItsEnd = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0};
const std::array<float, 10> kClimbsFromTheStart = {-1, -1, -1, -1, -1, -1, -1, 1e30f, 0, 0};

const std::string kJunk = std::string("\x00\x11\xEE", 3);
const std::string kBlanks = "   ";

// Records 1 to 3: a loser, a winner, a bystander; every filler holds `filler`.
std::string threeCars(const std::string& filler) {
  return testRecord("SLOW ONE", kQuickToItsEnd, 4, 7, 2, filler) +
         testRecord("FAST ONE", kClimbsFromTheStart, 6, 1, 9, filler) +
         testRecord("BYSTANDER", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 3, 3, filler);
}

int finishOf(const StageRun& run) { return run.firstIdleShowing(15, kContinue); }

std::string padded(std::string name) {
  name.resize(25, ' ');
  return name;
}

// The tones of the winner's line.
std::vector<ToneLine> typingTones(const StageRun& run) {
  std::vector<ToneLine> tones;
  for (const ToneLine& tone : run.tones)
    if (tone.frequencyHz == 66) tones.push_back(tone);
  return tones;
}

TEST(RaceResult, CarOneWinsItsNameIsTypedAndTheCountsAreOnFile) {
  // Car 1 = record 2 (the winner), car 2 = record 1.
  const std::string before = threeCars(kBlanks);
  const StageRun run = runStages(raceKeys(2, 1), before);
  ASSERT_EQ(run.exitStatus, 0);
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("FAST ONE") + " WON");
  EXPECT_EQ(run.row(finish, 14).substr(44, 1), " ");
  EXPECT_EQ(run.row(finish, 14).substr(74, 2), "  ");
  EXPECT_EQ(run.row(finish, 18).substr(45, 17), "TAKEOVER   69.70%");
  const std::vector<ToneLine> tones = typingTones(run);
  ASSERT_EQ(tones.size(), 29u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].durationUnits, 6);  // 0.2 tick, rounded
    if (i == 0) continue;
    // 40 ms = 23.3 units apart.
    const std::int64_t gap = tones[i].startUnit - tones[i - 1].startUnit;
    EXPECT_GE(gap, 23) << i;
    EXPECT_LE(gap, 24) << i;
  }
  const std::string after = testRecord("SLOW ONE", kQuickToItsEnd, 4, 7, 3, kBlanks) +
                            testRecord("FAST ONE", kClimbsFromTheStart, 6, 2, 9, kBlanks) + before.substr(232);
  EXPECT_EQ(run.carFileAfter, after);
  // After the continue key the list shows the new counts.
  EXPECT_EQ(run.row(finish + 1, 4).substr(59, 10), "  7      3");
  EXPECT_EQ(run.row(finish + 1, 5).substr(59, 10), "  2      9");
}

TEST(RaceResult, CarTwoWinsAndCarOnesRecordIsStillWrittenFirst) {
  const std::string before = threeCars(kBlanks);
  std::vector<std::int64_t> writes;  // the positions of the records written
  StageSetup setup;
  setup.prepare = [&](Console& console) {
    const FileCalls real = console.files.calls;
    console.files.calls.writeAt = [&, real](int fd, const void* bytes, std::size_t size, std::int64_t position) {
      if (size == 116) writes.push_back(position);
      return real.writeAt(fd, bytes, size, position);
    };
  };
  // Car 1 = record 1 (loses), car 2 = record 2 (wins).
  const StageRun run = runStages(raceKeys(1, 2), before, setup);
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 14).substr(45, 29), padded("FAST ONE") + " WON");
  EXPECT_EQ(writes, (std::vector<std::int64_t>{0, 116})) << "car 1, then car 2";
  const std::string after = testRecord("SLOW ONE", kQuickToItsEnd, 4, 7, 3, kBlanks) +
                            testRecord("FAST ONE", kClimbsFromTheStart, 6, 2, 9, kBlanks) + before.substr(232);
  EXPECT_EQ(run.carFileAfter, after);
}

TEST(RaceResult, RecordsWrittenBackHaveBlankFillersAndNothingElseChanged) {
  const std::string before = threeCars(kJunk);
  const StageRun run = runStages(raceKeys(2, 1), before);
  ASSERT_GT(finishOf(run), 0);
  const std::string after = testRecord("SLOW ONE", kQuickToItsEnd, 4, 7, 3, kBlanks) +
                            testRecord("FAST ONE", kClimbsFromTheStart, 6, 2, 9, kBlanks) + before.substr(232);
  EXPECT_EQ(run.carFileAfter, after);
  EXPECT_EQ(run.carFileAfter.substr(232), before.substr(232)) << "the bystander keeps its fillers";
}

TEST(RaceResult, WithTheSoundOffTheLineIsStillTypedLetterByLetter) {
  StageSetup setup;
  setup.recordSleeps = true;
  const StageRun run = runStages(raceKeys(2, 1, "T"), threeCars(kBlanks), setup);
  ASSERT_GT(finishOf(run), 0);
  EXPECT_TRUE(typingTones(run).empty());
  // The line as each pause of 40 ms after a character saw it.
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < run.sleepScreens.size(); ++i)
    if (run.sleepLengths[i] == 40 * kNanosPerMilli)
      seen.push_back(readScreenRow(run.sleepScreens[i], 14).substr(45, 29));
  const std::string whole = padded("FAST ONE") + " WON";
  ASSERT_EQ(seen.size(), 29u);
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], whole.substr(0, i + 1) + std::string(28 - i, ' ')) << i;
}

TEST(RaceResult, AReadOnlyCarFileEndsWithError75AfterTheResultIsShown) {
  const std::string before = threeCars(kJunk);
  StageSetup setup;
  // Read-only from the first menu on, when the list has opened the file.
  setup.atIdle = [](int) { ::chmod("CARS.REF", 0444); };
  const StageRun run = runStages(raceKeys(2, 1), before, setup);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(finishOf(run), 0) << "no continue prompt";
  EXPECT_EQ(readScreenRow(run.finalScreen, 14).substr(45, 29), padded("FAST ONE") + " WON");
  EXPECT_EQ(readScreenRow(run.finalScreen, 18).substr(45, 17), "TAKEOVER   69.70%");
  EXPECT_NE(readScreenText(run.finalScreen).find("Error 75"), std::string::npos);
  EXPECT_EQ(run.carFileAfter, before);
}

// The cars are no longer in their records when the result comes to be
// written (here car 1's record was renamed while the first menu showed):
// nothing is written, and two lines in light red take the place of the
// speeds and the end message in the status window; everything else on the
// screen is as a recorded race leaves it, and the continue prompt follows.
TEST(RaceResult, ACarFileChangedDuringTheRaceRecordsNothingAndSaysSo) {
  const std::string before = threeCars(kBlanks);
  const StageRun recorded = runStages(raceKeys(2, 1), before);
  std::string changed = before;
  changed.replace(116, 4, "QUIC");
  StageSetup setup;
  setup.atIdle = [&](int idlePoint) {
    if (idlePoint != 1) return;
    writeFileBytes("CARS.NEW", changed);
    std::filesystem::rename("CARS.NEW", "CARS.REF");
  };
  ::testing::internal::CaptureStderr();
  const StageRun run = runStages(raceKeys(2, 1), before, setup);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.carFileAfter, changed);
  EXPECT_EQ(err, "racetime: the car file changed during the race; this result was not recorded\n");
  const int finish = finishOf(run);
  ASSERT_GT(finish, 0);
  EXPECT_EQ(run.row(finish, 17).substr(4, 39), "the car file changed during the race;  ");
  EXPECT_EQ(run.row(finish, 18).substr(4, 39), "this result was not recorded           ");
  const Screen& shown = run.idle(finish);
  const Screen& usual = recorded.idle(finishOf(recorded));
  int red = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inTheLines = x >= 32 && x < 43 * 8 && y >= 16 * 8 && y < 18 * 8;
      if (!inTheLines) {
        ASSERT_EQ(shown.at(x, y), usual.at(x, y)) << x << ", " << y;
      } else if (shown.at(x, y) != 0) {
        EXPECT_EQ(shown.at(x, y), 12) << x << ", " << y;
        ++red;
      }
    }
  }
  EXPECT_GT(red, 100);
}

// The program killed at any step of the write-back, inside a real race,
// leaves the car file as it was or with both new records, never anything else.
TEST(RaceResult, KilledAtAnyStepOfTheWriteBackLeavesTheOldFileOrTheNewOne) {
  const std::string before = threeCars(kJunk);
  const std::string after = runStages(raceKeys(2, 1), before).carFileAfter;
  ASSERT_NE(after, before);
  bool reachedTheEnd = false;
  for (int step = 1; !reachedTheEnd && step < 20; ++step) {
    SCOPED_TRACE(step);
    TestFolder folder;
    const std::filesystem::path carFile = folder.path / "CARS.REF";
    writeFileBytes(carFile, before);
    const int status = exitStatusInChild([&] {
      TestConsole test(TestConsole::withKeys(raceKeys(2, 1)));
      Console& console = test.console;
      console.files.folder = folder.path;
      exitAtFileStep(console.files.calls, step);
      return runProgram(console);
    });
    ASSERT_NE(status, -1);
    ASSERT_NE(status, 1) << "the run failed";
    reachedTheEnd = status == 0;
    const std::string now = readFileBytes(carFile);
    EXPECT_TRUE(now == before || now == after);
    if (reachedTheEnd) {
      EXPECT_EQ(now, after);
    }
  }
  EXPECT_TRUE(reachedTheEnd);
}

// A platform that waits for a lock beside its loop, as the window does, on
// the virtual clock: the notice's delay passes at once; once the notice is
// up, the program's screen is kept and the other program lets go of the
// lock, and the wait ends when the waiting thread says it has the lock.
struct WaitingBesidePlatform : RecordingPlatform {
  explicit WaitingBesidePlatform(HeadlessOptions options, HeldLock& holder)
      : RecordingPlatform(std::move(options)), holder_(holder) {}
  bool waitsBeside() const override { return true; }
  void wake() override {
    const std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }
  bool waitUntilWoken(const Screen& screen, Nanos deadline) override {
    std::unique_lock lock(mutex_);
    if (std::exchange(woken_, false)) return true;
    if (deadline != std::numeric_limits<Nanos>::max()) {
      beforeNotice = screen;
      lock.unlock();
      sleepUntil(screen, deadline);
      return false;
    }
    withNotice = screen;
    holder_.release();
    changed_.wait(lock, [this] { return woken_; });
    woken_ = false;
    return true;
  }
  Screen beforeNotice;
  Screen withNotice;

 private:
  HeldLock& holder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
};

// As in the window: the result waits for the lock another program holds;
// after half a second the status rows say so in light red; the result is
// then written and the rows come back as they were.
TEST(RaceResult, WaitingForTheLockBesideTheWindowShowsANoticeUntilTheResultIsWritten) {
  TestFolder folder;
  const std::string before = threeCars(kBlanks);
  writeFileBytes(folder.path / "CARS.REF", before);
  const std::string after = runStages(raceKeys(2, 1), before).carFileAfter;
  HeldLock holder(folder.path / "CARS.REF");
  WaitingBesidePlatform platform(TestConsole::withKeys(raceKeys(2, 1)), holder);
  Console console(platform);
  console.files.folder = folder.path;
  EXPECT_EQ(runProgram(console), 0);
  EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), after);
  EXPECT_EQ(readScreenRow(platform.withNotice, 17).substr(4, 39), "waiting for another program to finish  ");
  EXPECT_EQ(readScreenRow(platform.withNotice, 18).substr(4, 39), "changing the car file                  ");
  // Light red, as the lost result's lines: every lit pixel of the two rows.
  int lit = 0;
  for (int y = 16 * 8; y < 18 * 8; ++y)
    for (int x = 4 * 8; x < 43 * 8; ++x)
      if (const int colour = platform.withNotice.at(x, y); colour != 0) {
        EXPECT_EQ(colour, 12) << x << ", " << y;
        ++lit;
      }
  EXPECT_GT(lit, 0);
  // At the continue prompt, once written: the rows as they were before.
  int prompt = 0;
  for (std::size_t k = 0; k < platform.seen.size(); ++k)
    if (readScreenRow(platform.seen[k], 15).find(kContinue) != std::string::npos) prompt = static_cast<int>(k);
  ASSERT_GT(prompt, 0);
  for (int y = 16 * 8; y < 18 * 8; ++y)
    EXPECT_EQ(
        std::memcmp(platform.seen[static_cast<std::size_t>(prompt)].row(y), platform.beforeNotice.row(y), kScreenWidth),
        0)
        << "pixel row " << y;
}

}  // namespace
}  // namespace racetime
