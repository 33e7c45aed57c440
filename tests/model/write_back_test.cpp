// Writing a race result back: both records or neither, whatever happens.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/car_file.h"
#include "console/files/file_errors.h"
#include "support/case_name.h"
#include "support/file_faults.h"
#include "support/test_console.h"
#include "support/test_folder.h"
#include "support/test_records.h"
#include "console/runtime_error.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// The length is passed because the first byte is zero: built from the pointer alone, the string
// would end there and be empty.
const std::string kJunk = std::string("\x00\x11\xEE", 3);

// Three cars whose numeric fields hold other bytes than blanks in their fillers.
std::string threeCars() {
  return testRecord("Alpha", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 2, 3, kJunk) +
         testRecord("Bravo", {2, 3, 4, 5, 6, 7, 8, 0, 0, 0}, 5, 4, 4, kJunk) +
         testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 0, 9, kJunk);
}

// Gives each test a fresh folder whose CARS.REF holds `before`. That string stays unchanged and is
// what the tests decode records from and compare the file with.
class WriteBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.files.folder = folder.path;
    writeFileBytes(carFile(), before);
  }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  // Records count from 1 and take 116 bytes, so record 3 starts at byte 232. Decoding from
  // `before` and not from the file keeps this usable after a test has removed or replaced the
  // file.
  CarRecord record(int n) const { return decodeCarRecord(before.substr((n - 1) * 116, 116)); }

  // Car 1 = record 1 won, car 2 = record 3 lost.
  void writeResult() {
    CarRecord car1 = record(1);
    CarRecord car2 = record(3);
    car1.won += 1;
    car2.lost += 1;
    writeRaceResult(console.files, 1, car1, 3, car2);
  }

  // What the result of writeResult must be: record 2 as it was; records 1
  // and 3 with blank fillers and the one count raised.
  std::string expectedResult() const {
    // Alpha's won goes from 2 to 3 and Charlie's lost from 9 to 10. Record 2 is cut from `before`,
    // so its junk fillers must survive.
    return testRecord("Alpha", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 1, 3, 3, "   ") + before.substr(116, 116) +
           testRecord("Charlie", {3, 4, 5, 6, 7, 8, 9, 10, 0, 0}, 7, 0, 10, "   ");
  }

  // `console` refers into `test`, so `test` has to be declared, and thus built, before it.
  TestFolder folder;
  TestConsole test;
  Console& console = test.console;
  const std::string before = threeCars();
};

TEST_F(WriteBackTest, OnlyTheChangedCountsAndTheFillersOfBothRecordsChange) {
  writeResult();
  const std::string after = readFileBytes(carFile());
  ASSERT_EQ(after, expectedResult());
  // The same, byte by byte: every difference is a filler byte of record 1 or
  // 3, or a byte of record 1's won or record 3's lost.
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    const std::size_t record = i / 116 + 1;
    const std::size_t offset = i % 116;
    // After the first 25 bytes come 13 numeric fields of 7 bytes, 25 + 13 * 7 = 116, each with
    // four value bytes and three fillers. Offset 102 gives 77 % 7 = 0, the first value byte of
    // won; offset 106 gives 4, its first filler.
    const bool filler = offset >= 25 && (offset - 25) % 7 >= 4;
    const bool count = (record == 1 && offset >= 102 && offset < 106) || (record == 3 && offset >= 109 && offset < 113);
    EXPECT_TRUE(record != 2 && (filler || count)) << "byte " << i;
  }
  // The folder must hold no leftover working copy, and the console must list no file as open.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_TRUE(console.files.open.empty());
}

// Both cars are decoded from the same bytes, so car 2 does not know of car 1's win. Car 2 is
// written last and replaces the whole record, which leaves the raised lost and the old won.
TEST_F(WriteBackTest, SameRecordForBothCarsEndsWithCarTwo) {
  CarRecord car1 = record(2);
  CarRecord car2 = record(2);
  car1.won += 1;
  car2.lost += 1;
  writeRaceResult(console.files, 2, car1, 2, car2);
  EXPECT_EQ(readFileBytes(carFile()), before.substr(0, 116) + encodeCarRecord(car2) + before.substr(232));
}

// The file has three records, so record 5 starts past its end, at 4 * 116 = 464. Record 1 is
// rewritten with blank fillers, so the comparison with the old bytes starts at 116 and covers
// records 2 and 3.
TEST_F(WriteBackTest, RecordPastTheEndExtendsTheFileAsAWriteInPlaceWould) {
  writeRaceResult(console.files, 1, record(1), 5, record(3));
  const std::string after = readFileBytes(carFile());
  ASSERT_EQ(after.size(), 5u * 116);
  EXPECT_EQ(after.substr(116, 232), before.substr(116, 232));
  EXPECT_EQ(after.substr(464), encodeCarRecord(record(3)));
}

TEST_F(WriteBackTest, MissingFileIsCreatedWithTheRecords) {
  fs::remove(carFile());
  writeRaceResult(console.files, 1, record(1), 2, record(2));
  EXPECT_EQ(readFileBytes(carFile()), encodeCarRecord(record(1)) + encodeCarRecord(record(2)));
}

// A rename onto the link's own path would put a plain file in the link's place and leave the
// target old. So both are checked: the link is still a link, and the new bytes are in the file it
// leads to.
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
  // Replaces one or more of the console's file calls; it has to run before the write-back starts.
  std::function<void(FileCalls& calls)> inject;
  int expectedError;
  const char* plainWords;
};

// GoogleTest finds this by the argument's type and prints the case's description instead of its
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

// WriteBackTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WriteBackFailureTest : public WriteBackTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteBackFailureTest, LeavesTheOldFileAsItWas) {
  GetParam().inject(console.files.calls);
  // Zeros stand for "nothing thrown": a write-back that wrongly succeeds then fails the comparison
  // of error numbers.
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
  EXPECT_TRUE(console.files.open.empty());
}

// Makes write number `failing` (1 = the first) fail with `errnoValue`, after
// writing `bytesFirst` of its bytes in a short write.
std::function<void(FileCalls&)> failWrite(int failing, int errnoValue, std::size_t bytesFirst = 0) {
  return [=](FileCalls& calls) {
    // The real call is copied out before the member is overwritten; otherwise the wrapper would
    // end up calling itself.
    auto real = calls.writeAt;
    // The lambda is mutable because it keeps its own count of writes from one call to the next.
    calls.writeAt = [=, count = 0, shortWriteDone = false](int fd, const void* bytes, std::size_t size,
                                                           std::int64_t position) mutable -> long {
      // Every write from number `failing` on is affected, not just that one. With `failing` = 2,
      // the first call goes through and the second and later ones fail.
      if (++count < failing) return real(fd, bytes, size, position);
      // With 200 bytes first, a write of the 348-byte file stores 200 and returns 200. The caller
      // has to go on with the rest, and that next call gets the error.
      if (bytesFirst > 0 && !shortWriteDone) {
        shortWriteDone = true;
        return real(fd, bytes, std::min(size, bytesFirst), position);
      }
      errno = errnoValue;
      return -1;
    };
  };
}

// The write numbers follow the order of the write-back: 1 copies the old file, 2 puts in car 1, 3
// puts in car 2. ENOSPC, EDQUOT and EIO share one error number and are told apart only by the
// plain words.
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
       // All the writes have succeeded by now, so this shows that a failed flush stops the rename.
       calls.syncFile = [](int) {
         errno = EIO;
         return -1;
       };
     },
     error::deviceIoError, "CARS.REF: input/output error, so the race result cannot be recorded"},
    {"rename refused",
     [](FileCalls& calls) {
       // The new copy is complete when the rename fails, so this case checks that it is removed
       // again.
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
  // Renaming over a file needs write permission on the folder, not on the file. A read-only car
  // file is therefore refused only if its own permission is looked at too.
  fs::permissions(carFile(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(errorNumberOf([&] { writeResult(); }), error::permissionDenied);
  fs::permissions(carFile(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// Record number 0 is invalid while record 1 is good, so the second number must be found bad before
// the first record reaches the car file.
TEST_F(WriteBackTest, BadSecondRecordNumberWritesNeitherRecord) {
  CarRecord car1 = record(1);
  car1.won += 1;
  EXPECT_EQ(errorNumberOf([&] { writeRaceResult(console.files, 1, car1, 0, record(2)); }), error::badRecordNumber);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(WriteBackTest, MissingFolderIsError76) {
  // Only the console is pointed elsewhere; the fixture's own folder stays as it was.
  console.files.folder = folder.path / "gone";
  EXPECT_EQ(errorNumberOf([&] { writeResult(); }), error::pathNotFound);
}

// Before every step that writes, flushes or renames, the car file holds the
// old bytes or the new ones, never a mixture.
TEST_F(WriteBackTest, AtEveryStepTheFileIsTheOldOneOrTheNewOne) {
  std::vector<std::string> seen;
  const fs::path file = carFile();
  FileCalls& calls = console.files.calls;
  // A copy of the calls as they were, which the replacements below pass every step on to.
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
    // The rename is the last step, so the file is looked at once more after it; this makes the
    // last entry of `seen` the finished file.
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
  // Each round stops the write-back one step later, until a step number lies beyond its last step
  // and the child runs to the end. The limit of 20 ends the loop if that never happens.
  for (int step = 1; !reachedTheEnd && step < 20; ++step) {
    SCOPED_TRACE(step);
    writeFileBytes(carFile(), before);
    // The changed file calls belong to the child process, so the next round starts again from the
    // real ones.
    const int status = exitStatusInChild([&] {
      exitAtFileStep(console.files.calls, step);
      writeResult();
      return 0;
    });
    ASSERT_NE(status, -1);
    ASSERT_NE(status, 1) << "the write-back failed";
    // Status 0 means the lambda returned; any status left after the two checks above counts as the
    // planned stop.
    reachedTheEnd = status == 0;
    // The folder's entries are not checked here, since a process that ends on the spot cannot
    // remove its working copy.
    const std::string after = readFileBytes(carFile());
    EXPECT_TRUE(after == before || after == expectedResult());
    if (reachedTheEnd) {
      EXPECT_EQ(after, expectedResult());
    }
  }
  EXPECT_TRUE(reachedTheEnd);
}

}  // namespace
}  // namespace racetime
