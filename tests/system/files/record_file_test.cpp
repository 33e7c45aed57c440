/*
 * Checks fixed-length record files against real files in a test folder. A file is opened under a
 * number, records move between the disk and that number's buffer, and fields are slices of the
 * buffer. Changes go straight into the file, or into a copy that takes the file's place when
 * committed; whole files are read or replaced by path, with no number. One RecordFiles carries the
 * state between the calls, and its folder must be set before a file is opened by name. Failures
 * are compared by error number, and some tests swap its system calls to fail or stop at a chosen
 * step.
 */
#include "system/files/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/file_faults.h"
#include "support/test_folder.h"
#include "system/files/file_errors.h"
#include "system/files/file_writer.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Byte i of a patterned file: never zero, so zero filling shows.
std::string patterned(std::size_t size, int seed = 0) {
  std::string bytes(size, '\0');
  // The values run from 1 to 251 and repeat after 251 bytes, so neighbouring records of 116 bytes
  // differ: record 1 starts with 1, record 2 with 1 + (116 * 7) % 251 = 60. Another seed shifts
  // the pattern, which tells new bytes from old ones at the same place.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i * 7 + seed) % 251);
  return bytes;
}

// GoogleTest builds a new fixture for each test, so no open file number or leftover file passes
// from one test to the next.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { files.folder = folder.path; }
  // The path on disk, with the name's case kept. It bypasses RecordFiles, so a test can prepare or
  // inspect the file independently of the code it checks.
  fs::path file(const std::string& name = "CARS.REF") const { return folder.path / name; }

  // Declared before the files, so it is destroyed after them: the folder outlives whatever still
  // refers to it.
  TestFolder folder;
  RecordFiles files;
};

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyAndReadsAsZeroBytes) {
  openRandomFile(files, 1, "CARS.REF", 116);
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(fs::file_size(file()), 0u);
  EXPECT_TRUE(endOfFile(files, 1)) << "right after opening";
  // Reading past the end is no error: the buffer is filled with zeros and the end of the file is
  // reported.
  getRecord(files, 1, 1);
  // The const access is for looking at the buffer; the tests that fill a record pass the files
  // themselves, to get bytes they can write to.
  EXPECT_EQ(recordBytes(std::as_const(files), 1), std::string(116, '\0'));
  EXPECT_TRUE(endOfFile(files, 1));
  closeAllFiles(files);
  EXPECT_EQ(fs::file_size(file()), 0u) << "nothing is added to the file";
}

TEST_F(RecordFileTest, NameIsTurnedToUpperCase) {
  openRandomFile(files, 1, "cars.Ref", 116);
  closeAllFiles(files);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RecordFileTest, PartialRecordAndEndOfFileRules) {
  const std::string bytes = patterned(116 * 3 + 50);
  writeFileBytes(file(), bytes);
  openRandomFile(files, 1, "CARS.REF", 116);
  struct Case {
    double recordNumber;
    std::size_t firstByte;  // of the file
    std::size_t bytesThere;
    bool endOfFile;
  };
  // clang-format off
  const Case cases[] = {
      {1, 0, 116, false},   {3, 232, 116, false}, {4, 348, 50, true}, {5, 464, 0, true},
      {2.5, 116, 116, false},  // rounds to 2
      {3.5, 348, 50, true},    // rounds to 4
      {1.5, 116, 116, false},  // rounds to 2
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordNumber);
    getRecord(files, 1, c.recordNumber);
    // Asking substr for byte 464 of 398 would throw, so a record with no bytes gets an empty
    // string before the padding with zeros.
    std::string expected = c.bytesThere ? bytes.substr(c.firstByte, c.bytesThere) : std::string();
    expected.resize(116, '\0');
    EXPECT_EQ(recordBytes(std::as_const(files), 1), expected);
    // The report turns true only for a record that came up short. Record 3 is complete, so it
    // gives false.
    EXPECT_EQ(endOfFile(files, 1), c.endOfFile);
    EXPECT_EQ(recordCount(files, 1), 3);
  }
}

TEST_F(RecordFileTest, PutRecordRewritesOnlyItsOwnBytes) {
  const std::string before = patterned(232);
  writeFileBytes(file(), before);
  openRandomFile(files, 1, "CARS.REF", 116);
  // Seed 99 makes these bytes differ from those already in record 2; with the same bytes a lost
  // write would go unnoticed.
  const std::string record = patterned(116, 99);
  std::ranges::copy(record, recordBytes(files, 1).begin());
  putRecord(files, 1, 2);
  // Nothing has been read yet, so this is still the true that opening left, although record 2 lies
  // inside the file.
  EXPECT_TRUE(endOfFile(files, 1)) << "a write leaves the end-of-file report alone";
  closeAllFiles(files);
  EXPECT_EQ(readFileBytes(file()), before.substr(0, 116) + record);
}

TEST_F(RecordFileTest, PutRecordPastTheEndExtendsTheFile) {
  writeFileBytes(file(), patterned(232));
  openRandomFile(files, 1, "CARS.REF", 116);
  // Reading a complete record first turns the end-of-file report to false, so the check after the
  // write can tell whether putRecord changed it.
  getRecord(files, 1, 1);
  const std::string record = patterned(116, 5);
  std::ranges::copy(record, recordBytes(files, 1).begin());
  // The file ends at byte 232 and record 4 starts at 348, so the write skips over record 3. The
  // file then ends at 464, which makes four complete records.
  putRecord(files, 1, 4);
  EXPECT_FALSE(endOfFile(files, 1));
  EXPECT_EQ(recordCount(files, 1), 4);
  closeAllFiles(files);
  EXPECT_EQ(readFileBytes(file()).substr(348), record);
}

TEST_F(RecordFileTest, FieldViewsReadTheirSlicesOfTheBuffer) {
  writeFileBytes(file(), "ABCDEFGHIJ");
  openRandomFile(files, 1, "CARS.REF", 10);
  // The widths 3, 5 and 2 lay the views end to end at bytes 0, 3 and 8, filling the record of 10
  // exactly.
  const std::array<int, 3> widths{3, 5, 2};
  const std::vector<FieldView> views = defineFields(files, 1, widths);
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(fieldText(files, views[0]), std::string(3, '\0')) << "the buffer is zero before a read";
  getRecord(files, 1, 1);
  EXPECT_EQ(fieldText(files, views[0]), "ABC");
  EXPECT_EQ(fieldText(files, views[1]), "DEFGH");
  EXPECT_EQ(fieldText(files, views[2]), "IJ");

  const std::array<int, 1> again{4};
  // A new definition does not end the older views: the five-byte view at byte 3 is still used
  // below, beside this one of four bytes at byte 0.
  EXPECT_EQ(fieldText(files, defineFields(files, 1, again)[0]), "ABCD") << "each definition starts at byte 0";

  // The text is padded to the view's five bytes, so the old "FGH" is blanked while the neighbours
  // "ABC" and "IJ" stay. Only the buffer changes; the file would need a putRecord.
  setField(files, views[1], "xy");
  EXPECT_EQ(recordBytes(std::as_const(files), 1), "ABCxy   IJ");

  // Views may outlive the file they were defined on. While number 1 is closed they read empty and
  // ignore writes, and once it is open again the same view reads the new buffer, so a view must
  // not depend on the old buffer's memory.
  closeAllFiles(files);
  EXPECT_EQ(fieldText(files, views[0]), "") << "a closed file's views read empty";
  setField(files, views[0], "zzz");  // no file behind it: nothing to change
  openRandomFile(files, 1, "CARS.REF", 10);
  getRecord(files, 1, 1);
  EXPECT_EQ(fieldText(files, views[0]), "ABC");
}

TEST_F(RecordFileTest, SetFieldStoresLeftAlignedAndPadsWithBlanks) {
  openRandomFile(files, 1, "CARS.REF", 40);
  struct Case {
    int width;
    std::string text;
    std::string slice;
  };
  // The lengths 4 and 7 are given because a string made from the bare literal would stop at its
  // first zero byte. In the second case the 30 characters end in "OVER!", and none of these five
  // may reach the slice of 25.
  const Case cases[] = {
      {7, std::string("\x00\x00\x40\x40", 4), std::string("\x00\x00\x40\x40   ", 7)},
      {25, std::string(30, 'N').replace(25, 5, "OVER!"), std::string(25, 'N')},
      {5, "", "     "},
      {5, "ab", "ab   "},
      {3, "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A field of two bytes in front moves the tested one to byte 2, so a write that starts too
    // early shows as well as one that runs too long.
    const std::array<int, 2> widths{2, c.width};
    const FieldView view = defineFields(files, 1, widths)[1];
    // With '#' in the whole buffer, a byte the call should have left alone shows if it changed. Of
    // the 40 bytes, 2 lie before the slice and 38 - width after it.
    std::ranges::fill(recordBytes(files, 1), '#');
    setField(files, view, c.text);
    const std::string buffer(recordBytes(std::as_const(files), 1));
    EXPECT_EQ(buffer.substr(2, c.width), c.slice);
    EXPECT_EQ(buffer.substr(0, 2), "##");
    EXPECT_EQ(buffer.substr(2 + c.width), std::string(38 - c.width, '#')) << "bytes after the slice";
  }
}

// The widths may fill the record but not pass it: 25 + 91 = 116 is accepted, 25 + 92 = 117
// overflows. File number 2 was not opened, so widths that fit do not help it.
TEST_F(RecordFileTest, DefineFieldsErrors) {
  openRandomFile(files, 1, "CARS.REF", 116);
  const std::array<int, 2> exact{25, 91};
  EXPECT_EQ(errorNumberOf([&] { defineFields(files, 1, exact); }), 0);
  const std::array<int, 2> over{25, 92};
  EXPECT_EQ(errorNumberOf([&] { defineFields(files, 1, over); }), error::fieldOverflow);
  EXPECT_EQ(errorNumberOf([&] { defineFields(files, 2, exact); }), error::badFileNumber);
}

// One attempt to open a file. The setUp function, which may be null, prepares the folder or the
// files beforehand, and an expectedError of 0 means that the opening succeeds.
struct OpenCase {
  const char* what;
  int fileNumber;
  std::string name;
  int recordLength;
  std::function<void(const fs::path& folder, RecordFiles& files)> setUp;
  int expectedError;
};

// GoogleTest finds this by its name and argument type and uses it to show a case; without it, a
// failure would print the struct's raw bytes.
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.what; }

class OpenErrorTest : public RecordFileTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenErrorTest, RaisesItsErrorNumber) {
  const OpenCase& c = GetParam();
  // This runs after the fixture's SetUp, so a case can point files.folder somewhere else or take
  // file number 1 before the attempt.
  if (c.setUp) c.setUp(folder.path, files);
  EXPECT_EQ(errorNumberOf([&] { openRandomFile(files, c.fileNumber, c.name, c.recordLength); }), c.expectedError);
}

// Limits are tested from both sides where a neighbour is accepted: a record length of 32735 opens,
// 32736 does not. Cases with two faults fix the order of the checks: an empty name is reported
// before a record length of 0, and that length before a number already in use. Changing the order
// of the checks changes which error the caller sees.
const OpenCase kOpenCases[] = {
    {"accepted", 1, "CARS.REF", 116, nullptr, 0},
    {"longest record", 1, "CARS.REF", 32735, nullptr, 0},
    {"empty name", 1, "", 116, nullptr, error::badFileName},
    {"empty name before record length", 1, "", 0, nullptr, error::badFileName},
    {"name over 255 characters", 1, std::string(256, 'A'), 116, nullptr, error::badFileName},
    {"record length 0", 1, "CARS.REF", 0, nullptr, error::illegalFunctionCall},
    {"too long a record", 1, "CARS.REF", 32736, nullptr, error::illegalFunctionCall},
    {"file number 0", 0, "CARS.REF", 116, nullptr, error::badFileNumber},
    {"file number 256", 256, "CARS.REF", 116, nullptr, error::badFileNumber},
    {"file number in use", 1, "CARS.REF", 116,
     [](const fs::path&, RecordFiles& files) { openRandomFile(files, 1, "OTHER.REF", 10); }, error::fileAlreadyOpen},
    {"record length checked before the number in use", 1, "CARS.REF", 0,
     [](const fs::path&, RecordFiles& files) { openRandomFile(files, 1, "OTHER.REF", 10); },
     error::illegalFunctionCall},
    {"missing folder", 1, "CARS.REF", 116,
     [](const fs::path& folder, RecordFiles& files) { files.folder = folder / "missing"; }, error::pathNotFound},
    {"folder that is a file", 1, "CARS.REF", 116,
     [](const fs::path& folder, RecordFiles& files) {
       writeFileBytes(folder / "plain", "x");
       // A plain file stands where the folder should be, which must give the same error as a
       // folder that is missing.
       files.folder = folder / "plain";
     },
     error::pathNotFound},
    {"read-only file", 1, "CARS.REF", 116,
     [](const fs::path& folder, RecordFiles&) {
       writeFileBytes(folder / "CARS.REF", std::string(116, 'x'));
       fs::permissions(folder / "CARS.REF", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     error::permissionDenied},
    {"a folder of that name", 1, "CARS.REF", 116,
     [](const fs::path& folder, RecordFiles&) { fs::create_directory(folder / "CARS.REF"); }, error::permissionDenied},
};

// GoogleTest needs a different name for each case in the suite, so two cases must not end up with
// the same one.
INSTANTIATE_TEST_SUITE_P(Cases, OpenErrorTest, ::testing::ValuesIn(kOpenCases), CaseNamedByWhat());

TEST_F(RecordFileTest, RecordOperationErrors) {
  openRandomFile(files, 1, "CARS.REF", 116);
  // (n - 1) * 116 must fit in 32 bits: n - 1 = 37025580 gives 4294967280.
  struct Case {
    double recordNumber;
    int expectedError;
  };
  // One record more would start at 37025581 * 116 = 4294967396, past the 32-bit limit of
  // 4294967295. 0.4 rounds to 0, and records count from 1. NaN compares false with everything, so
  // a check written only as "too small or too large" would let it through.
  const Case cases[] = {
      {37025581, 0},
      {37025582, error::badRecordNumber},
      {0, error::badRecordNumber},
      {0.4, error::badRecordNumber},
      {-1, error::badRecordNumber},
      {1e300, error::badRecordNumber},
      {std::numeric_limits<double>::quiet_NaN(), error::badRecordNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordNumber);
    EXPECT_EQ(errorNumberOf([&] { getRecord(files, 1, c.recordNumber); }), c.expectedError);
    // Writing is tried only with the refused numbers: a write to record 37025581 would succeed and
    // stretch the file to more than 4 GB.
    if (c.expectedError) {
      EXPECT_EQ(errorNumberOf([&] { putRecord(files, 1, c.recordNumber); }), c.expectedError);
    }
  }
  // Neither the read far past the end nor the refused writes may have made the file longer.
  EXPECT_EQ(fs::file_size(file()), 0u);

  EXPECT_EQ(errorNumberOf([&] { getRecord(files, 2, 1); }), error::badFileNumber);
  EXPECT_EQ(errorNumberOf([&] { putRecord(files, 2, 1); }), error::badFileNumber);
  EXPECT_EQ(errorNumberOf([&] { endOfFile(files, 2); }), error::badFileNumber);
  EXPECT_EQ(errorNumberOf([&] { recordCount(files, 2); }), error::badFileNumber);
}

TEST_F(RecordFileTest, CloseAllFilesWithNoneOpenDoesNothingAndFreesTheNumber) {
  closeAllFiles(files);
  openRandomFile(files, 1, "CARS.REF", 116);
  closeAllFiles(files);
  closeAllFiles(files);
  // If closing had not given number 1 back, this would raise fileAlreadyOpen instead of 0.
  EXPECT_EQ(errorNumberOf([&] { openRandomFile(files, 1, "CARS.REF", 116); }), 0);
}

TEST_F(RecordFileTest, MissingFileCanBeCreatedHoldingGivenBytes) {
  EXPECT_FALSE(openedBefore(files, "cars.ref"));
  const std::string bytes = patterned(116 * 2);
  openRandomFile(files, 1, "CARS.REF", 116, bytes);
  // The question is asked in lower case while the file was opened as CARS.REF, so the case of the
  // name must not matter.
  EXPECT_TRUE(openedBefore(files, "cars.ref"));
  getRecord(files, 1, 2);
  // Record 2 is the last of the 232 bytes but was read in full. Reaching the end exactly is not
  // yet reported as the end of the file.
  EXPECT_FALSE(endOfFile(files, 1));
  closeAllFiles(files);
  EXPECT_EQ(readFileBytes(file()), bytes);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"}) << "no file left behind";
}

// Whether the file exists decides, not whether it has bytes: an empty file stays empty and the 116
// bytes offered are ignored.
TEST_F(RecordFileTest, ExistingFileIsNeverGivenTheBytesForAMissingOne) {
  writeFileBytes(file(), "");
  openRandomFile(files, 1, "CARS.REF", 116, patterned(116));
  closeAllFiles(files);
  EXPECT_EQ(fs::file_size(file()), 0u);
}

TEST_F(RecordFileTest, SymbolicLinkIsFollowed) {
  fs::create_directory(folder.path / "real");
  writeFileBytes(folder.path / "real" / "cars.bin", patterned(116));
  // The target counts from the link's folder and keeps its lower case; only the name given to
  // openRandomFile is turned to upper case.
  fs::create_symlink("real/cars.bin", file());
  openRandomFile(files, 1, "CARS.REF", 116);
  getRecord(files, 1, 1);
  EXPECT_EQ(recordBytes(std::as_const(files), 1), patterned(116));
  closeAllFiles(files);
}

// The link exists but its target does not, so the file counts as missing and gets the given bytes.
// They must go to real/cars.bin, with the link still a link afterwards.
TEST_F(RecordFileTest, DanglingLinkIsCreatedAtItsTarget) {
  fs::create_directory(folder.path / "real");
  fs::create_symlink("real/cars.bin", file());
  openRandomFile(files, 1, "CARS.REF", 116, patterned(116));
  closeAllFiles(files);
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(readFileBytes(folder.path / "real" / "cars.bin"), patterned(116));
}

// Replacement

TEST_F(RecordFileTest, ReplacementChangesNothingUntilCommitted) {
  const std::string before = patterned(232);
  writeFileBytes(file(), before);
  // From here putRecord and getRecord work on a copy. Closing without commitReplacement drops that
  // copy, so the file keeps its bytes and the folder holds nothing extra.
  openReplacement(files, 1, "CARS.REF", 116);
  std::ranges::fill(recordBytes(files, 1), 'R');
  putRecord(files, 1, 1);
  getRecord(files, 1, 1);
  EXPECT_EQ(recordBytes(std::as_const(files), 1), std::string(116, 'R')) << "reads see the copy";
  EXPECT_EQ(readFileBytes(file()), before);
  closeAllFiles(files);
  EXPECT_EQ(readFileBytes(file()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RecordFileTest, CommittedReplacementKeepsTheFilesPermissions) {
  writeFileBytes(file(), patterned(232));
  // The group's read permission makes the mode differ from one private to the owner, so a copy
  // that kept such a private mode would be noticed.
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The word struct is needed because the function stat has the same name.
  struct stat before {};
  ASSERT_EQ(::stat(file().c_str(), &before), 0);
  openReplacement(files, 1, "CARS.REF", 116);
  std::ranges::fill(recordBytes(files, 1), 'R');
  // Only record 2 is written. Record 1 must come through from the old file, which shows that the
  // copy starts with the file's bytes and not empty.
  putRecord(files, 1, 2);
  commitReplacement(files, 1);
  EXPECT_TRUE(files.open.empty()) << "committing closes the file";
  EXPECT_EQ(readFileBytes(file()), patterned(116) + std::string(116, 'R'));
  struct stat after {};
  ASSERT_EQ(::stat(file().c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// Putting the copy in the place of CARS.REF itself would turn the link into a plain file and leave
// the old bytes in real/cars.bin, so the link has to be followed first.
TEST_F(RecordFileTest, ReplacementThroughALinkReplacesTheFileItNames) {
  fs::create_directory(folder.path / "real");
  writeFileBytes(folder.path / "real" / "cars.bin", patterned(116));
  fs::create_symlink("real/cars.bin", file());
  openReplacement(files, 1, "CARS.REF", 116);
  std::ranges::fill(recordBytes(files, 1), 'R');
  putRecord(files, 1, 1);
  commitReplacement(files, 1);
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(readFileBytes(folder.path / "real" / "cars.bin"), std::string(116, 'R'));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"CARS.REF", "real"}));
  EXPECT_EQ(fs::directory_iterator(folder.path / "real")->path().filename(), "cars.bin");
}

TEST_F(RecordFileTest, ReplacementOfAMissingFileStartsEmpty) {
  openReplacement(files, 1, "CARS.REF", 116);
  getRecord(files, 1, 1);
  EXPECT_TRUE(endOfFile(files, 1));
  // A missing file is not created at the opening but at the commit, so giving up would leave no
  // empty file behind.
  EXPECT_FALSE(fs::exists(file()));
  std::ranges::fill(recordBytes(files, 1), 'R');
  putRecord(files, 1, 1);
  commitReplacement(files, 1);
  EXPECT_EQ(readFileBytes(file()), std::string(116, 'R'));
}

// The refusal comes at the opening, before any record is changed; it leaves no copy in the folder
// and does not keep the file number.
TEST_F(RecordFileTest, ReadOnlyFileIsRefusedForReplacement) {
  writeFileBytes(file(), patterned(116));
  fs::permissions(file(), fs::perms::owner_read);
  EXPECT_EQ(errorNumberOf([&] { openReplacement(files, 1, "CARS.REF", 116); }), error::permissionDenied);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_TRUE(files.open.empty());
}

// Telling of changed files

// The car file's bytes as they are each time the files tell that they
// changed (the browser saves its files at those moments).
class FilesChangedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.folder = folder.path;
    // The file is read from the disk at the moment of the call, so each entry shows the bytes
    // already in place by then. A call made too early would record the old bytes or "(missing)".
    files.filesChanged = [this] { saved.push_back(fs::exists(file()) ? readFileBytes(file()) : "(missing)"); };
  }
  fs::path file() const { return folder.path / "CARS.REF"; }

  TestFolder folder;
  RecordFiles files;
  std::vector<std::string> saved;
};

TEST_F(FilesChangedTest, ACreatedFileIsSavedWithItsFirstBytes) {
  openRandomFile(files, 1, "CARS.REF", 116, patterned(116));
  EXPECT_EQ(saved, std::vector<std::string>{patterned(116)});
  closeAllFiles(files);
  // The file exists now, so the bytes with seed 1 are ignored, and neither this opening nor the
  // closing tells of a change.
  openRandomFile(files, 1, "CARS.REF", 116, patterned(116, 1));
  closeAllFiles(files);
  EXPECT_EQ(saved.size(), 1u) << "an existing file, only read, is not saved again";
  fs::remove(file());
  openRandomFile(files, 1, "CARS.REF", 116);
  EXPECT_EQ(saved.back(), "") << "created empty";
}

TEST_F(FilesChangedTest, ACommittedReplacementIsSavedOnceInPlace) {
  writeFileBytes(file(), patterned(232));
  openReplacement(files, 1, "CARS.REF", 116);
  std::ranges::fill(recordBytes(files, 1), 'R');
  putRecord(files, 1, 2);
  EXPECT_TRUE(saved.empty());
  // The commit tells once, when record 1 is the old one and record 2 the new one. It also closes
  // the file, so the closing below has nothing more to tell.
  commitReplacement(files, 1);
  const std::string expected = patterned(232).substr(0, 116) + std::string(116, 'R');
  EXPECT_EQ(saved, std::vector<std::string>{expected});
  closeAllFiles(files);
  EXPECT_EQ(saved.size(), 1u);
}

// The write went only into the copy, and the file on the disk did not change, so there is nothing
// to tell.
TEST_F(FilesChangedTest, AnUncommittedReplacementIsNotSaved) {
  writeFileBytes(file(), patterned(232));
  openReplacement(files, 1, "CARS.REF", 116);
  putRecord(files, 1, 1);
  closeAllFiles(files);
  EXPECT_TRUE(saved.empty());
}

// A write in place is told of at the closing and not at putRecord, so several writes can share one
// call. A file that was only read gives none.
TEST_F(FilesChangedTest, AFileWrittenInPlaceIsSavedWhenClosed) {
  writeFileBytes(file(), patterned(116));
  openRandomFile(files, 1, "CARS.REF", 116);
  getRecord(files, 1, 1);
  closeAllFiles(files);
  EXPECT_TRUE(saved.empty()) << "only read";
  openRandomFile(files, 1, "CARS.REF", 116);
  std::ranges::fill(recordBytes(files, 1), 'W');
  putRecord(files, 1, 1);
  EXPECT_TRUE(saved.empty());
  closeAllFiles(files);
  EXPECT_EQ(saved, std::vector<std::string>{std::string(116, 'W')});
}

// A whole file's bytes replaced at once.

TEST_F(RecordFileTest, WholeFileIsReplacedKeepingItsPermissions) {
  writeFileBytes(file(), patterned(232));
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Seven bytes replace 232, so any old bytes left after them would show. The call takes a path,
  // and no file number has to be opened first.
  replaceWholeFile(files, file(), "shorter");
  EXPECT_EQ(readFileBytes(file()), "shorter");
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RecordFileTest, WholeFileReplacementFollowsLinksAndCreatesAMissingFile) {
  fs::create_directory(folder.path / "real");
  writeFileBytes(folder.path / "real" / "cars.bin", patterned(116));
  fs::create_symlink("real/cars.bin", file());
  replaceWholeFile(files, file(), "new");
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(readFileBytes(folder.path / "real" / "cars.bin"), "new");
  replaceWholeFile(files, file("lower.csv"), "made");
  EXPECT_EQ(readFileBytes(file("lower.csv")), "made") << "the name is taken as it is";
}

TEST_F(RecordFileTest, WholeFileReplacementThatFailsLeavesTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(FileCalls&)> breakCall;
    int errnoValue;
  };
  const Case cases[] = {
      {"full disk",
       [](FileCalls& c) {
         c.writeAt = [](int, const void*, std::size_t, std::int64_t) {
           errno = ENOSPC;
           return -1L;
         };
       },
       ENOSPC},
      {"flush",
       [](FileCalls& c) {
         c.syncFile = [](int) {
           errno = EIO;
           return -1;
         };
       },
       EIO},
      {"rename",
       [](FileCalls& c) {
         c.renameFile = [](const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
       },
       EXDEV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = patterned(232);
    writeFileBytes(file(), before);
    // A new RecordFiles for each case keeps one broken call from reaching the next case.
    RecordFiles broken;
    c.breakCall(broken.calls);
    try {
      replaceWholeFile(broken, file(), patterned(116, 3));
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.errorNumber, fileErrorNumber(c.errnoValue));
      EXPECT_EQ(e.reason, systemReason(c.errnoValue));
      EXPECT_EQ(e.fileName, file().string());
    }
    // Whichever call failed, the old bytes are intact and the unfinished copy is gone, so the next
    // case starts with a clean folder.
    EXPECT_EQ(readFileBytes(file()), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
}

TEST_F(RecordFileTest, WholeFileReplacementRefusesAReadOnlyFileAndAMissingFolder) {
  writeFileBytes(file(), patterned(116));
  fs::permissions(file(), fs::perms::owner_read);
  EXPECT_EQ(errorNumberOf([&] { replaceWholeFile(files, file(), "x"); }), error::permissionDenied);
  EXPECT_EQ(readFileBytes(file()), patterned(116));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  // The missing folder is reported and not created.
  EXPECT_EQ(errorNumberOf([&] { replaceWholeFile(files, folder.path / "none" / "CARS.REF", "x"); }),
            error::pathNotFound);
}

// Killed at any step of a whole-file replacement (the process ends on the
// spot, with no clean-up), the file holds the old bytes or the new ones; the
// hidden file a killed writer leaves goes at the next write.
TEST_F(RecordFileTest, WholeFileReplacementKilledAtAnyStepLeavesTheOldFileOrTheNewOne) {
  // The two contents differ in length as well as in bytes, 348 against 116, so a half-written file
  // can equal neither.
  const std::string before = patterned(348);
  const std::string after = patterned(116, 5);
  bool reachedTheEnd = false;
  int leftBehind = 0;
  // Each pass lets the child get one step further. Once the step number lies beyond the last step,
  // the child finishes and returns 0, which ends the loop; the limit of 20 stops it if that does
  // not happen.
  for (int step = 1; !reachedTheEnd && step < 20; ++step) {
    SCOPED_TRACE(step);
    writeFileBytes(file(), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"}) << "the last one's leftover is gone";
    // The kill happens in a child process, so the test itself lives on to inspect what is left on
    // the disk.
    const int status = exitStatusInChild([&] {
      RecordFiles killed;
      exitAtFileStep(killed.calls, step);
      replaceWholeFile(killed, file(), after);
      return 0;
    });
    ASSERT_NE(status, -1);
    ASSERT_NE(status, 1) << "the replacement failed";
    reachedTheEnd = status == 0;
    const std::string now = readFileBytes(file());
    EXPECT_TRUE(now == before || now == after);
    if (reachedTheEnd) {
      EXPECT_EQ(now, after);
    }
    if (folder.entries().size() > 1) ++leftBehind;
    const std::vector<std::string> left = hiddenFilesIn(folder.path);
    // Writing a different file in the same folder must be enough to sweep away the leftover. That
    // file is then removed, so the next pass finds CARS.REF alone.
    replaceWholeFile(files, file("OTHER.REF"), "the next write");
    fs::remove(file("OTHER.REF"));
    // Killed at the rename, the writer had given its file the permissions
    // of the finished file: no sweep takes it for a writer's leftover.
    if (!left.empty() && !hiddenFilesIn(folder.path).empty()) {
      EXPECT_EQ(hiddenFilesIn(folder.path), left);
      EXPECT_EQ(fs::status(left.front()).permissions(), fs::status(file()).permissions()) << "the file's own";
      // The sweep passes over this one, so it is removed by hand; otherwise the listing at the top
      // of the next pass would fail.
      fs::remove(left.front());
    }
  }
  EXPECT_TRUE(reachedTheEnd);
  // Without this, the loop could pass although no kill ever left a hidden file for the sweep to
  // deal with.
  EXPECT_GT(leftBehind, 0) << "some steps leave a hidden file";
}

TEST_F(RecordFileTest, AFileIsReadAPieceAtATimeAsItIs) {
  const std::string bytes = patterned(200 * 1024 + 5);
  writeFileBytes(file("lower.ref"), bytes);
  const FileReader reader = openForReading(file("lower.ref"));
  EXPECT_EQ(reader.size, static_cast<std::int64_t>(bytes.size()));
  std::string piece(1000, '\0');
  EXPECT_EQ(readAt(reader, 116, piece), 1000u);
  EXPECT_EQ(piece, bytes.substr(116, 1000));
  // The read starts at byte 204800 of 204805. The count returned is 5, but the piece keeps its
  // length of 1000, so only its first 5 bytes belong to this read.
  EXPECT_EQ(readAt(reader, reader.size - 5, piece), 5u) << "fewer at the end";
  EXPECT_EQ(piece.substr(0, 5), bytes.substr(bytes.size() - 5));
  writeFileBytes(file(), "");
  EXPECT_EQ(openForReading(file()).size, 0);
}

TEST_F(RecordFileTest, AReadRefusesWhatIsNoRegularFileAtOnce) {
  ASSERT_EQ(::mkfifo(file("FIFO").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    int errorNumber;
    const char* reason;
  };
  // Three cases share one error number, so the reason has to tell a folder from a pipe or a
  // device.
  const Case cases[] = {
      {file("MISSING"), error::fileNotFound, "no such file or directory"},
      {folder.path, error::permissionDenied, "a folder, not a file"},
      {file("FIFO"), error::permissionDenied, "not a regular file"},  // with no writer: an open would wait
      {"/dev/null", error::permissionDenied, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      openForReading(c.path);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.errorNumber, c.errorNumber);
      EXPECT_EQ(e.reason, c.reason);
    }
  }
}

// A replacement given its bytes in pieces of every size.
TEST_F(RecordFileTest, AFileIsReplacedAPieceAtATime) {
  writeFileBytes(file(), patterned(232));
  const std::string bytes = patterned(300 * 1024 + 7, 3);
  replaceWholeFile(files, file(), [&](FileWriter& replacement) {
    std::size_t at = 0;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{116}, std::size_t{70000}, std::size_t{65536},
                                    std::size_t{3}, std::size_t{200 * 1024}}) {
      // The first five pieces make 135656 bytes and leave 171551 of the 307207, so the last piece
      // of 204800 is cut to that.
      const std::size_t length = std::min(piece, bytes.size() - at);
      replacement.write(std::string_view(bytes).substr(at, length));
      at += length;
    }
    // By now everything has been written, so this adds an empty piece, which must do no harm. It
    // would also write the rest if the sizes above were made smaller.
    replacement.write(std::string_view(bytes).substr(at));
    // The replacement is still being filled inside this function; the new file takes its place
    // only after the function returns.
    EXPECT_EQ(readFileBytes(file()), patterned(232)) << "the old file until the end";
  });
  EXPECT_EQ(readFileBytes(file()), bytes);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(RecordFileTest, AReplacementDroppedUnfinishedLeavesTheOldFileAndNoCopy) {
  writeFileBytes(file(), patterned(232));
  {
    FileWriter replacement(files.calls);
    replacement.start(file(), "CARS.REF", kCarFileWrite);
    replacement.write(patterned(100 * 1024));
    // The half-written copy passes to the new owner, which goes on writing to it. Both writers are
    // destroyed at the end of the block, the moved-to one first, and together they must remove the
    // copy and leave the old file alone.
    FileWriter moved = std::move(replacement);
    moved.write("more");
  }
  EXPECT_EQ(readFileBytes(file()), patterned(232));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

}  // namespace
}  // namespace racetime
