// The car file's life in a run: opened (with the sample cars at a first open
// of a missing file), read a record at a time, and a race's result written
// back: both records or neither, whatever happens; only to the records that
// still hold the cars that raced; in place where the folder takes no new file;
// under the car file's lock.

#include "model/car_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/sample_cars.h"
#include "support/case_name.h"
#include "support/file_faults.h"
#include "support/held_lock.h"
#include "support/test_folder.h"
#include "support/test_records.h"
#include "system/files/file_errors.h"
#include "system/files/record_file.h"
#include "system/runtime_error.h"

namespace racetime {

// Kept out of the unnamed namespace, as googletest looks for PrintTo in the namespace of the
// argument's type.
void PrintTo(ResultWriting writing, std::ostream* out) {
  *out << (writing == ResultWriting::inPlace ? "inPlace" : "replaceFile");
}

namespace {

namespace fs = std::filesystem;

class CarFileTest : public ::testing::Test {
 protected:
  void SetUp() override { files.folder = folder.path; }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  TestFolder folder;
  RecordFiles files;
};

TEST_F(CarFileTest, ReadsRecordsUntilTheEndOfTheFile) {
  const std::string one = testRecord("One", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 4, 2, "   ");
  const std::string two = testRecord("Two", {2, 3, 4, 5, 6, 7, 8, 0, 0, 0}, 5, 0, 1, "   ");
  const std::string three = testRecord("Three", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 9, 9, "   ");
  writeFileBytes(carFile(), one + two + three + three.substr(0, 50));
  openCarFile(files);
  EXPECT_EQ(carRecordCount(files), 3);
  const std::string* records[] = {&one, &two, &three};
  for (int n = 1; n <= 3; ++n) {
    const CarRead read = readCar(files, n);
    EXPECT_FALSE(read.endOfFile);
    EXPECT_EQ(encodeCarRecord(read.car), *records[n - 1]);
  }
  const CarRead partial = readCar(files, 4);
  EXPECT_TRUE(partial.endOfFile);
  EXPECT_EQ(partial.car.name, "Three" + std::string(20, ' '));
  EXPECT_EQ(partial.car.curve[3], 6.0f) << "bytes 46 to 49 are there";
  EXPECT_EQ(partial.car.curve[4], 0.0f) << "the missing bytes read as zero";
  EXPECT_EQ(partial.car.lost, 0.0f);
  closeAllFiles(files);
  EXPECT_TRUE(files.open.empty());
}

TEST_F(CarFileTest, RecordCountIsTheWholePartOfTheLengthOver116) {
  struct Case {
    std::size_t length;
    std::int64_t count;
  };
  for (const Case c : {Case{0, 0}, Case{115, 0}, Case{116, 1}, Case{231, 1}, Case{116 * 3 + 50, 3}}) {
    writeFileBytes(carFile(), std::string(c.length, ' '));
    openCarFile(files);
    EXPECT_EQ(carRecordCount(files), c.count) << c.length;
    closeAllFiles(files);
  }
}

TEST_F(CarFileTest, EmptyFileReadsAsZeroBytesAtTheEnd) {
  writeFileBytes(carFile(), "");
  openCarFile(files);
  const CarRead read = readCar(files, 1);
  EXPECT_TRUE(read.endOfFile);
  EXPECT_EQ(read.car.name, std::string(25, '\0'));
  EXPECT_EQ(read.car.curve, (std::array<float, 10>{}));
  closeAllFiles(files);
  EXPECT_EQ(fs::file_size(carFile()), 0u) << "an existing empty file is not given the sample cars";
}

TEST_F(CarFileTest, MissingFileAtTheFirstOpenHoldsTheSampleCars) {
  openCarFile(files);
  EXPECT_EQ(carRecordCount(files), static_cast<std::int64_t>(sampleCars().size()));
  const CarRead first = readCar(files, 1);
  EXPECT_FALSE(first.endOfFile);
  EXPECT_EQ(first.car.name.substr(0, std::string(sampleCars()[0].name).size()), sampleCars()[0].name);
  closeAllFiles(files);
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(CarFileTest, MissingFileAtALaterOpenIsCreatedEmpty) {
  openCarFile(files);
  closeAllFiles(files);
  fs::remove(carFile());
  openCarFile(files);
  closeAllFiles(files);
  EXPECT_EQ(fs::file_size(carFile()), 0u);
}

// A CARS.REF that another user planted as a link in a shared folder (as
// /tmp): refused as the list opens it, with its reason, and not followed.
TEST_F(CarFileTest, ALinkAnotherUserPlantedInASharedFolderIsRefusedAtTheOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  writeFileBytes(folder.path / "cars.bin", sampleCarFileBytes());
  fs::create_directory(folder.path / "shared");
  fs::permissions(folder.path / "shared", fs::perms(01777));
  fs::create_symlink(folder.path / "cars.bin", folder.path / "shared" / "CARS.REF");
  ASSERT_EQ(::lchown((folder.path / "shared" / "CARS.REF").c_str(), 65534, 65534), 0);
  files.folder = folder.path / "shared";
  try {
    openCarFile(files);
    FAIL() << "opened";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.errorNumber, error::permissionDenied);
    EXPECT_EQ(plainWords(error), (folder.path / "shared" / "CARS.REF").string() +
                                     ": a link in a shared folder that belongs to another user: " +
                                     (folder.path / "shared" / "CARS.REF").string() +
                                     ", so race results cannot be recorded");
  }
  EXPECT_TRUE(files.open.empty());
}

TEST_F(CarFileTest, EachRunHasItsOwnFirstOpen) {
  openCarFile(files);
  closeAllFiles(files);
  fs::remove(carFile());
  RecordFiles nextRun;
  nextRun.folder = folder.path;
  openCarFile(nextRun);
  closeAllFiles(nextRun);
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
}

// The length is given because the first byte is zero; without it the string would end there and be
// empty.
const std::string kJunk = std::string("\x00\x11\xEE", 3);

// Three cars whose numeric fields hold other bytes than blanks in their fillers.
std::string threeCars() {
  // After the curve come the transmission, won and lost. The junk in the fillers shows which
  // records were encoded anew, since encoding writes blanks there.
  return testRecord("Alpha", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 2, 3, kJunk) +
         testRecord("Bravo", {2, 3, 4, 5, 6, 7, 8, 0, 0, 0}, 5, 4, 4, kJunk) +
         testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 0, 9, kJunk);
}

class WriteBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.folder = folder.path;
    writeFileBytes(carFile(), before);
  }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  // Records are numbered from 1, so record 3 starts at byte 232.
  CarRecord record(int n) const { return decodeCarRecord(before.substr((n - 1) * 116, 116)); }

  // Car 1 = record 1 won, car 2 = record 3 lost, as the race stage hands it
  // over: the counts raised in its copies.
  RaceResult result() const {
    RaceResult race{1, record(1), 3, record(3), true};
    race.car1.won += 1;
    race.car2.lost += 1;
    return race;
  }
  ResultRecorded writeResult(ResultWriting writing = ResultWriting::replaceFile) {
    return writeRaceResult(files, result(), writing);
  }

  // What the result of writeResult must be: record 2 as it was; records 1
  // and 3 with blank fillers and the one count raised.
  std::string expectedResult() const {
    // Record 2 is taken from the old bytes, junk fillers included, so a write-back that encoded
    // the whole file anew would be caught.
    return testRecord("Alpha", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 3, 3, "   ") + before.substr(116, 116) +
           testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 0, 10, "   ");
  }

  TestFolder folder;
  RecordFiles files;
  const std::string before = threeCars();
};

TEST_F(WriteBackTest, OnlyTheChangedCountsAndTheFillersOfBothRecordsChange) {
  EXPECT_EQ(writeResult(), ResultRecorded::recorded);
  const std::string after = readFileBytes(carFile());
  ASSERT_EQ(after, expectedResult());
  // The same, byte by byte: every difference is a filler byte of record 1 or
  // 3, or a byte of record 1's won or record 3's lost.
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    const std::size_t record = i / 116 + 1;
    const std::size_t offset = i % 116;
    const bool filler = offset >= 25 && (offset - 25) % 7 >= 4;
    const bool count = (record == 1 && offset >= 102 && offset < 106) || (record == 3 && offset >= 109 && offset < 113);
    EXPECT_TRUE(record != 2 && (filler || count)) << "byte " << i;
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_TRUE(files.open.empty());
}

TEST_F(WriteBackTest, SameRecordForBothCarsEndsWithCarTwo) {
  RaceResult race{2, record(2), 2, record(2), true};
  race.car1.won += 1;
  race.car2.lost += 1;
  EXPECT_EQ(writeRaceResult(files, race, ResultWriting::replaceFile), ResultRecorded::recorded);
  EXPECT_EQ(readFileBytes(carFile()), before.substr(0, 116) + encodeCarRecord(race.car2) + before.substr(232));
}

TEST_F(WriteBackTest, CarTwoWonGivesCarTwoTheWinAndStillWritesCarOneFirst) {
  RaceResult race = result();
  race.car1Won = false;
  std::vector<std::int64_t> positions;
  const FileCalls real = files.calls;
  files.calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
    if (size == 116) positions.push_back(position);
    return real.writeAt(fd, bytes, size, position);
  };
  EXPECT_EQ(writeRaceResult(files, race, ResultWriting::replaceFile), ResultRecorded::recorded);
  EXPECT_EQ(readFileBytes(carFile()), testRecord("Alpha", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 2, 4, "   ") +
                                          before.substr(116, 116) +
                                          testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 1, 9, "   "));
  EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 232}));
}

// What the file holds when the result comes to be written, against what the
// race loaded (records 1 and 3): the result goes to the cars that raced, on
// the counts the file holds now, or nowhere.
struct ChangedFileCase {
  const char* what;
  std::function<std::string(const std::string& before)> change;
  bool recorded;
  // The file after the write-back, from the changed file; unused when nothing
  // was recorded, as the file must then be just as it was changed.
  std::function<std::string(const std::string& changed)> expected;
};

void PrintTo(const ChangedFileCase& c, std::ostream* out) { *out << c.what; }

// Record n (from 1) of `bytes` with its won and lost set and blank fillers.
std::string withCounts(const std::string& bytes, int n, float won, float lost) {
  // The record is decoded and encoded again, so its fillers turn blank even when the counts stay
  // the same. The encoded record has the same 116 bytes, so the others do not move.
  CarRecord car = decodeCarRecord(bytes.substr(static_cast<std::size_t>(n - 1) * 116, 116));
  car.won = won;
  car.lost = lost;
  std::string changed = bytes;
  changed.replace(static_cast<std::size_t>(n - 1) * 116, 116, encodeCarRecord(car));
  return changed;
}

std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// A raced car is known by its name, its curve and its transmission, compared with what the race
// loaded. Counts and fillers may differ. If either car fails the comparison, neither record is
// written. Where the result is recorded, one is added to the counts in the changed file: won 7
// becomes 8, although the race had loaded 2.
const ChangedFileCase kChangedFiles[] = {
    {"nothing changed", [](const std::string& b) { return b; }, true,
     [](const std::string& c) { return withCounts(withCounts(c, 1, 3, 3), 3, 0, 10); }},
    {"counts of both raced cars raised by another race",
     [](const std::string& b) { return withCounts(withCounts(b, 1, 7, 3), 3, 1, 11); }, true,
     [](const std::string& c) { return withCounts(withCounts(c, 1, 8, 3), 3, 1, 12); }},
    {"a fuller record in between", [](const std::string& b) { return withCounts(b, 2, 40, 40); }, true,
     [](const std::string& c) { return withCounts(withCounts(c, 1, 3, 3), 3, 0, 10); }},
    {"a car added at the end",
     [](const std::string& b) {
       // The new record comes after the raced ones, so their numbers still lead to the same cars.
       return b + testRecord("Delta", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, 2, 0, 0, "   ");
     },
     true, [](const std::string& c) { return withCounts(withCounts(c, 1, 3, 3), 3, 0, 10); }},
    {"only fillers of a raced car differ", [](const std::string& b) { return withByte(b, 116 * 2 + 25 + 5, 'x'); },
     true, [](const std::string& c) { return withCounts(withCounts(c, 1, 3, 3), 3, 0, 10); }},
    {"car 1 renamed", [](const std::string& b) { return withByte(b, 0, 'a'); }, false, nullptr},
    {"car 1's name gained a letter", [](const std::string& b) { return withByte(b, 5, 's'); }, false, nullptr},
    {"car 2's 60 mph time changed", [](const std::string& b) { return withByte(b, 116 * 2 + 46, 1); }, false, nullptr},
    {"car 2's kept tenth value changed", [](const std::string& b) { return withByte(b, 116 * 2 + 88, 1); }, false,
     nullptr},
    {"car 1's transmission changed", [](const std::string& b) { return withByte(b, 95 + 3, 0x41); }, false, nullptr},
    {"the first car removed: the others moved up", [](const std::string& b) { return b.substr(116); }, false, nullptr},
    {"the cars moved round", [](const std::string& b) { return b.substr(116) + b.substr(0, 116); }, false, nullptr},
    {"the file now shorter than car 2's record", [](const std::string& b) { return b.substr(0, 232); }, false, nullptr},
    {"car 2's record now partial", [](const std::string& b) { return b.substr(0, 300); }, false, nullptr},
    {"the file emptied", [](const std::string&) { return std::string(); }, false, nullptr},
};

// The fixture is already a googletest Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChangedFileTest : public WriteBackTest,
                        public ::testing::WithParamInterface<std::tuple<ChangedFileCase, ResultWriting>> {};

TEST_P(ChangedFileTest, ResultGoesToTheCarsThatRacedOrNowhere) {
  const auto& [c, writing] = GetParam();
  const std::string changed = c.change(before);
  writeFileBytes(carFile(), changed);
  EXPECT_EQ(writeResult(writing), c.recorded ? ResultRecorded::recorded : ResultRecorded::carFileChanged);
  EXPECT_EQ(readFileBytes(carFile()), c.recorded ? c.expected(changed) : changed);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_TRUE(files.open.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedFileTest,
                         ::testing::Combine(::testing::ValuesIn(kChangedFiles),
                                            ::testing::Values(ResultWriting::replaceFile, ResultWriting::inPlace)),
                         [](const ::testing::TestParamInfo<std::tuple<ChangedFileCase, ResultWriting>>& param) {
                           // Each case runs in both ways of writing, and the ending keeps the two
                           // names apart.
                           return caseName(std::get<0>(param.param).what) +
                                  (std::get<1>(param.param) == ResultWriting::inPlace ? "_inPlace" : "_replaced");
                         });

// Unlike openCarFile, a write-back does not create the file: without it there are no cars to give
// the result to.
TEST_F(WriteBackTest, MissingFileIsNotMadeAndNothingIsRecorded) {
  fs::remove(carFile());
  EXPECT_EQ(writeResult(), ResultRecorded::carFileChanged);
  EXPECT_FALSE(fs::exists(carFile()));
  EXPECT_EQ(writeResult(ResultWriting::inPlace), ResultRecorded::carFileChanged);
  EXPECT_FALSE(fs::exists(carFile()));
}

// In place: the same bytes as a replacement, in the same file (its inode
// kept), car 1's record written first, then the file flushed.
TEST_F(WriteBackTest, InPlaceWritesTheSameBytesIntoTheFileItselfAndFlushesIt) {
  struct stat old {};
  ASSERT_EQ(::stat(carFile().c_str(), &old), 0);
  std::vector<std::string> steps;
  const FileCalls real = files.calls;
  files.calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
    steps.push_back("write " + std::to_string(size) + " at " + std::to_string(position));
    return real.writeAt(fd, bytes, size, position);
  };
  files.calls.syncFile = [&](int fd) {
    steps.push_back("flush");
    return real.syncFile(fd);
  };
  EXPECT_EQ(writeResult(ResultWriting::inPlace), ResultRecorded::recorded);
  EXPECT_EQ(steps, (std::vector<std::string>{"write 116 at 0", "write 116 at 232", "flush"}));
  EXPECT_EQ(readFileBytes(carFile()), expectedResult());
  struct stat now {};
  ASSERT_EQ(::stat(carFile().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, old.st_ino);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// The write waits for the lock; the holder meanwhile puts a new file in the
// car file's place (another race's result) and lets go. The write then locks
// the new file, reads it again and adds its result to the counts there.
TEST_F(WriteBackTest, WaitsForTheLockAndWritesIntoTheFileTheHolderLeft) {
  HeldLock holder(carFile());
  const std::string raisedMeanwhile = withCounts(withCounts(before, 1, 5, 3), 3, 0, 12);
  int busy = 0;
  CarFileCalls calls;
  calls.whenBusy = [&] {
    ++busy;
    writeFileBytes(folder.path / "new", raisedMeanwhile);
    fs::rename(folder.path / "new", carFile());
    holder.release();
  };
  const ResultRecorded recorded = writeRaceResult(files, result(), ResultWriting::replaceFile, calls);
  EXPECT_EQ(recorded, ResultRecorded::recorded);
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(readFileBytes(carFile()), withCounts(withCounts(raisedMeanwhile, 1, 6, 3), 3, 0, 13));
}

// The replacement has to go to the link's target. A rename onto the link's own path would put a
// plain file there and leave the data file with the old counts.
TEST_F(WriteBackTest, KeepsTheFileWhenCarFileIsALink) {
  fs::create_directory(folder.path / "data");
  fs::rename(carFile(), folder.path / "data" / "cars.bin");
  fs::create_symlink(folder.path / "data" / "cars.bin", carFile());
  writeResult();
  EXPECT_TRUE(fs::is_symlink(carFile()));
  EXPECT_EQ(readFileBytes(folder.path / "data" / "cars.bin"), expectedResult());
}

// A failure on the way: the error number, the line in plain words after the
// report, the old file as it was, nothing left behind.
struct FailureCase {
  const char* what;
  // Replaces one of the file calls, so that the failure comes at a chosen step without a disk that
  // is really full or broken.
  std::function<void(FileCalls& calls)> inject;
  int expectedError;
  const char* plainWords;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class WriteBackFailureTest : public WriteBackTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteBackFailureTest, LeavesTheOldFileAsItWas) {
  GetParam().inject(files.calls);
  RuntimeError caught{0, 0};
  try {
    writeResult();
  } catch (const RuntimeError& error) {
    caught = error;
  }
  EXPECT_EQ(caught.errorNumber, GetParam().expectedError);
  EXPECT_EQ(caught.place, place::recordFile);
  EXPECT_EQ(plainWords(caught), GetParam().plainWords);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_TRUE(files.open.empty());
}

// Makes write number `failing` (1 = the first) fail with `errnoValue`, after
// writing `bytesFirst` of its bytes in a short write.
std::function<void(FileCalls&)> failWrite(int failing, int errnoValue, std::size_t bytesFirst = 0) {
  // Captured by value, as the returned function is used after failWrite has ended. The real call
  // is copied before it is replaced, so that the writes before the failing one still reach the
  // file.
  return [=](FileCalls& calls) {
    auto real = calls.writeAt;
    calls.writeAt = [=, count = 0, shortWriteDone = false](int fd, const void* bytes, std::size_t size,
                                                           std::int64_t position) mutable -> long {
      if (++count < failing) return real(fd, bytes, size, position);
      // With failWrite(1, ENOSPC, 200) the first call writes 200 of the 348 bytes and returns 200.
      // The caller comes back for the rest, and that second call fails, as does each one after it.
      if (bytesFirst > 0 && !shortWriteDone) {
        shortWriteDone = true;
        return real(fd, bytes, std::min(size, bytesFirst), position);
      }
      errno = errnoValue;
      return -1;
    };
  };
}

// A replacement writes three times: the copy of the file, car 1, car 2. That is why failing write
// 2 is the one at car 1. The cause also picks the error number: a full disk, the quota and a
// broken device share one, while refused permission and a read-only file system have their own.
const FailureCase kFailures[] = {
    {"disk full while copying", failWrite(1, ENOSPC), error::deviceIoError,
     "CARS.REF: no space left on device, so the race result cannot be recorded"},
    {"disk full part way through the copy", failWrite(1, ENOSPC, 200), error::deviceIoError,
     "CARS.REF: no space left on device, so the race result cannot be recorded"},
    {"quota reached at car 1", failWrite(2, EDQUOT), error::deviceIoError,
     "CARS.REF: disk quota exceeded, so the race result cannot be recorded"},
    {"device fails at car 2", failWrite(3, EIO), error::deviceIoError,
     "CARS.REF: input/output error, so the race result cannot be recorded"},
    {"flush fails",
     [](FileCalls& calls) {
       calls.syncFile = [](int) {
         errno = EIO;
         return -1;
       };
     },
     error::deviceIoError, "CARS.REF: input/output error, so the race result cannot be recorded"},
    {"rename refused",
     [](FileCalls& calls) {
       // By now the new file is complete under its other name, so this case also shows that it is
       // removed when it cannot take the car file's place.
       calls.renameFile = [](const char*, const char*) {
         errno = EACCES;
         return -1;
       };
     },
     error::permissionDenied, "CARS.REF: permission denied, so the race result cannot be recorded"},
    {"read-only file system at the rename",
     [](FileCalls& calls) {
       calls.renameFile = [](const char*, const char*) {
         errno = EROFS;
         return -1;
       };
     },
     error::diskWriteProtected, "CARS.REF: read-only file system, so the race result cannot be recorded"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteBackFailureTest, ::testing::ValuesIn(kFailures), CaseNamedByWhat());

TEST_F(WriteBackTest, ReadOnlyFileIsError75AndKeptAsItWas) {
  // A rename needs write permission on the folder, not on the file it replaces, so the file's own
  // mode has to be respected separately.
  fs::permissions(carFile(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(errorNumberOf([&] { writeResult(); }), error::permissionDenied);
  // Added to the present mode: replacing the mode would take the owner's read permission away, and
  // the file could not be read below.
  fs::permissions(carFile(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(WriteBackTest, BadSecondRecordNumberWritesNeitherRecord) {
  RaceResult race = result();
  race.car2Number = 0;
  EXPECT_EQ(errorNumberOf([&] { writeRaceResult(files, race, ResultWriting::replaceFile); }), error::badRecordNumber);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(WriteBackTest, MissingFolderRecordsNothingAndMakesNothing) {
  files.folder = folder.path / "gone";
  EXPECT_EQ(writeResult(), ResultRecorded::carFileChanged);
  EXPECT_FALSE(fs::exists(folder.path / "gone"));
}

// Before every step that writes, flushes or renames, the car file holds the
// old bytes or the new ones, never a mixture.
TEST_F(WriteBackTest, AtEveryStepTheFileIsTheOldOneOrTheNewOne) {
  std::vector<std::string> seen;
  const fs::path file = carFile();
  FileCalls& calls = files.calls;
  const FileCalls real = calls;
  calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
    seen.push_back(readFileBytes(file));
    return real.writeAt(fd, bytes, size, position);
  };
  calls.syncFile = [&](int fd) {
    seen.push_back(readFileBytes(file));
    return real.syncFile(fd);
  };
  calls.renameFile = [&](const char* from, const char* to) {
    seen.push_back(readFileBytes(file));
    const int result = real.renameFile(from, to);
    seen.push_back(readFileBytes(file));
    return result;
  };
  writeResult();
  ASSERT_GE(seen.size(), 5u);  // copy, car 1, car 2, flush, rename
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(seen[i] == before || seen[i] == expectedResult()) << "step " << i;
  EXPECT_EQ(seen.back(), expectedResult());
}

// The program killed at any step (here: its process ends on the spot, with
// no clean-up) leaves the old file or the new one, whole.
TEST_F(WriteBackTest, KilledAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
  bool reachedTheEnd = false;
  for (int step = 1; !reachedTheEnd && step < 20; ++step) {
    SCOPED_TRACE(step);
    writeFileBytes(carFile(), before);
    const int status = exitStatusInChild([&] {
      exitAtFileStep(files.calls, step);
      writeResult();
      return 0;
    });
    ASSERT_NE(status, -1);
    ASSERT_NE(status, 1) << "the write-back failed";
    reachedTheEnd = status == 0;
    const std::string after = readFileBytes(carFile());
    EXPECT_TRUE(after == before || after == expectedResult());
    if (reachedTheEnd) {
      EXPECT_EQ(after, expectedResult());
    }
  }
  EXPECT_TRUE(reachedTheEnd);
}

// In place, with the user's state folder for notes: the two records are
// both written or neither, once the next program has opened the file.
class InPlaceNoteTest : public WriteBackTest {
 protected:
  void SetUp() override {
    WriteBackTest::SetUp();
    files.noteFolder = state.path / "racetime";
    calls.tell = [this](const std::string& line) { told.push_back(line); };
  }
  // The notes kept, by name.
  std::vector<std::string> notes() const {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(files.noteFolder, none))
      if (entry.path().filename().string().starts_with("in-place-")) names.push_back(entry.path().filename());
    return names;
  }
  // The file as a kill between the two records' writes leaves it: car 1's
  // record new, car 2's old.
  std::string half() const { return expectedResult().substr(0, 232) + before.substr(232); }
  // What the next program to open the file does first.
  void openAsTheNextProgram() {
    openCarFile(files, calls);
    closeAllFiles(files);
  }

  TestFolder state;
  CarFileCalls calls;
  std::vector<std::string> told;
};

// A kill at any step of the write (the process ends on the spot): the note
// goes to disk before the first record, so a kill between the two records
// leaves it, and the next open completes the result. After that open the
// file holds both new records or neither.
TEST_F(InPlaceNoteTest, AKillBetweenTheTwoRecordsIsCompletedByTheNextOpen) {
  bool reachedTheEnd = false;
  int halves = 0;
  for (int step = 1; !reachedTheEnd && step < 30; ++step) {
    SCOPED_TRACE(step);
    writeFileBytes(carFile(), before);
    told.clear();
    const int status = exitStatusInChild([&] {
      exitAtFileStep(files.calls, step);
      writeResult(ResultWriting::inPlace);
      return 0;
    });
    ASSERT_NE(status, -1);
    ASSERT_NE(status, 1) << "the write-back failed";
    reachedTheEnd = status == 0;
    const std::string killed = readFileBytes(carFile());
    EXPECT_TRUE(killed == before || killed == half() || killed == expectedResult());
    const bool noted = !notes().empty();
    if (killed == half()) {
      ++halves;
      EXPECT_TRUE(noted) << "a half result has its note";
    }
    openAsTheNextProgram();
    const std::string after = readFileBytes(carFile());
    EXPECT_EQ(after, noted ? expectedResult() : killed);
    EXPECT_TRUE(after == before || after == expectedResult());
    EXPECT_EQ(notes(), std::vector<std::string>{});
    if (killed != after) {
      EXPECT_EQ(told, std::vector<std::string>{kResultCompleted});
    }
  }
  EXPECT_TRUE(reachedTheEnd);
  EXPECT_EQ(halves, 1) << "one step lies between the two records' writes";
}

// The steps: the note written whole and flushed, then the two records, then
// the file flushed and the note removed.
TEST_F(InPlaceNoteTest, TheNoteIsOnDiskBeforeTheFirstRecordIsTouched) {
  std::vector<std::string> steps;
  const FileCalls real = files.calls;
  files.calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
    steps.push_back(size == 116 ? "record at " + std::to_string(position) : "note");
    return real.writeAt(fd, bytes, size, position);
  };
  files.calls.syncFile = [&](int fd) {
    steps.push_back("flush");
    return real.syncFile(fd);
  };
  files.calls.renameFile = [&](const char* from, const char* to) {
    steps.push_back("note in place");
    return real.renameFile(from, to);
  };
  EXPECT_EQ(writeRaceResult(files, result(), ResultWriting::inPlace, calls), ResultRecorded::recorded);
  EXPECT_EQ(steps, (std::vector<std::string>{"note", "flush", "note in place", "flush", "record at 0", "record at 232",
                                             "flush"}));
  EXPECT_EQ(readFileBytes(carFile()), expectedResult());
  EXPECT_EQ(notes(), std::vector<std::string>{});
  EXPECT_EQ(told, std::vector<std::string>{});
}

// Neighbouring records go in one write, car 2's before car 1's as well.
TEST_F(InPlaceNoteTest, NeighboursAreWrittenInOneWrite) {
  for (const bool car1First : {true, false}) {
    SCOPED_TRACE(car1First ? "car 1 first" : "car 2 first");
    writeFileBytes(carFile(), before);
    RaceResult race =
        car1First ? RaceResult{2, record(2), 3, record(3), true} : RaceResult{3, record(3), 2, record(2), true};
    std::vector<std::string> writes;
    const FileCalls real = files.calls;
    files.calls.writeAt = [&](int fd, const void* bytes, std::size_t size, std::int64_t position) {
      if (size % 116 == 0) writes.push_back(std::to_string(size) + " at " + std::to_string(position));
      return real.writeAt(fd, bytes, size, position);
    };
    EXPECT_EQ(writeRaceResult(files, race, ResultWriting::inPlace, calls), ResultRecorded::recorded);
    files.calls = real;
    EXPECT_EQ(writes, std::vector<std::string>{"232 at 116"});
    race.car1.won += 1;
    race.car2.lost += 1;
    const std::string expected = before.substr(0, 116) + encodeCarRecord(car1First ? race.car1 : race.car2) +
                                 encodeCarRecord(car1First ? race.car2 : race.car1);
    EXPECT_EQ(readFileBytes(carFile()), expected);
  }
}

// A note whose records the file no longer holds, before or after (changed by
// hand or by an older program since): dropped, and nothing written.
TEST_F(InPlaceNoteTest, ANoteTheFileNoLongerMatchesIsDropped) {
  const int status = exitStatusInChild([&] {
    exitAtFileStep(files.calls, 6);  // the second record's write
    writeResult(ResultWriting::inPlace);
    return 0;
  });
  ASSERT_EQ(status, 9);
  ASSERT_EQ(readFileBytes(carFile()), half());
  const std::string changed = withCounts(half(), 3, 40, 40);
  writeFileBytes(carFile(), changed);
  openAsTheNextProgram();
  EXPECT_EQ(readFileBytes(carFile()), changed);
  EXPECT_EQ(notes(), std::vector<std::string>{});
  EXPECT_EQ(told, std::vector<std::string>{kNoteDropped});
}

// No note can be kept (the state folder cannot be made): the records are
// written one after the other, and the user is told what a kill would leave.
TEST_F(InPlaceNoteTest, WithoutAPlaceForTheNoteTheRecordsAreWrittenAndThatIsSaid) {
  writeFileBytes(state.path / "racetime", "a file where the folder would be");
  EXPECT_EQ(writeRaceResult(files, result(), ResultWriting::inPlace, calls), ResultRecorded::recorded);
  EXPECT_EQ(readFileBytes(carFile()), expectedResult());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("the result was written into CARS.REF in place without a note of it (" +
                                  (state.path / "racetime").string() + ": "))
      << told[0];
  EXPECT_TRUE(told[0].ends_with("so a kill as it was written could have left car 1's new count without car 2's"));
}

}  // namespace
}  // namespace racetime
