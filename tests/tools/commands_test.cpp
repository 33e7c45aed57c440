// The editor's commands run in this process, where a test can change the car
// file, or the calls that write it, between a league's races and its record.

#include "commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/car_record.h"
#include "model/sample_cars.h"
#include "support/case_name.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

struct LeagueRun {
  int status = 0;
  std::string out, err;
};

// The league of the sample cars with --record, and `change` done to the file
// or to its editor once the races are run and before anything is written.
LeagueRun recordedLeague(const fs::path& file, const std::function<void(Editor&)>& change) {
  std::ostringstream out, err;
  Editor editor{file, out, err, {}};
  LeagueOptions options;
  options.record = true;
  options.raced = [&] { change(editor); };
  LeagueRun run;
  try {
    runLeagueCommand(editor, options);
  } catch (const CommandFailure& failure) {
    run.status = failure.status;
    err << "racetime-cars: " << failure.message << "\n";
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The file's bytes with another name in record 2, as when another car has
// taken its place.
std::string withSecondCarRenamed(std::string bytes) {
  bytes.replace(116, 25, std::string("Another car").append(14, ' '));
  return bytes;
}

struct BecomesCase {
  const char* what;
  std::function<void(Editor&)> change;
  const char* message;
  const char* bytesAfter = nullptr;  // the file's bytes afterwards; nullptr: as they were before the league
  bool secondCarRenamed = false;     // or as they were with the second car renamed
};

class LeagueRecordTest : public ::testing::TestWithParam<BecomesCase> {};

void PrintTo(const BecomesCase& c, std::ostream* out) { *out << c.what; }

TEST_P(LeagueRecordTest, AFileThatCannotTakeTheResultIsLeftAsItWas) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  const LeagueRun run = recordedLeague(file, GetParam().change);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("RANK     #  NAME"), std::string::npos) << "the standings are shown all the same";
  const std::string expected = GetParam().bytesAfter         ? GetParam().bytesAfter
                               : GetParam().secondCarRenamed ? withSecondCarRenamed(sampleCarFileBytes())
                                                             : sampleCarFileBytes();
  if (fs::exists(file)) {
    EXPECT_EQ(readFileBytes(file), expected);
  }
  for (const std::string& name : folder.entries()) EXPECT_EQ(name, "CARS.REF") << "no copy left behind";
}

const BecomesCase kBecomes[] = {
    {"read-only", [](Editor& editor) { ::chmod(editor.file.c_str(), 0444); }, "read-only file; nothing changed"},
    {"full",
     [](Editor& editor) {
       editor.files.calls.writeAt = [](int, const void*, std::size_t, std::int64_t) -> long {
         errno = ENOSPC;
         return -1;
       };
     },
     "no space left on device; nothing changed"},
    {"unwritable: the rename refused",
     [](Editor& editor) {
       editor.files.calls.renameFile = [](const char*, const char*) {
         errno = EACCES;
         return -1;
       };
     },
     "permission denied; nothing changed"},
    {"unwritable: a read-only file system",
     [](Editor& editor) {
       editor.files.calls.renameFile = [](const char*, const char*) {
         errno = EROFS;
         return -1;
       };
     },
     "read-only file system; nothing changed"},
    {"unwritable: the flush fails",
     [](Editor& editor) {
       editor.files.calls.syncFile = [](int) {
         errno = EIO;
         return -1;
       };
     },
     "input/output error; nothing changed"},
    {"cut short by another program", [](Editor& editor) { writeFileBytes(editor.file, "changed"); },
     "changed while the league ran (it holds 0 cars now); nothing recorded", "changed"},
    {"another car put in a record",
     [](Editor& editor) { writeFileBytes(editor.file, withSecondCarRenamed(sampleCarFileBytes())); },
     "changed while the league ran (record 2 holds another car now); nothing recorded", nullptr, true},
    {"removed", [](Editor& editor) { fs::remove(editor.file); }, "no such file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeagueRecordTest, ::testing::ValuesIn(kBecomes), CaseNamedByWhat());

// A count raised meanwhile (a race recorded by racetime) is kept: the league
// adds its own to what the file holds when it records.
TEST(LeagueRecord, ACountRaisedMeanwhileIsKept) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  ASSERT_EQ(recordedLeague(file, [](Editor&) {}).status, 0);
  const CarRecord alone = decodeCarRecord(readFileBytes(file).substr(0, 116));
  writeFileBytes(file, sampleCarFileBytes());
  const LeagueRun run = recordedLeague(file, [](Editor& editor) {
    std::string bytes = readFileBytes(editor.file);
    CarRecord first = decodeCarRecord(bytes.substr(0, 116));
    first.won += 5;
    bytes.replace(0, 116, encodeCarRecord(first));
    writeFileBytes(editor.file, bytes);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  const CarRecord after = decodeCarRecord(readFileBytes(file).substr(0, 116));
  EXPECT_EQ(after.won, alone.won + 5);
  EXPECT_EQ(after.lost, alone.lost);
}

TEST(LeagueRecord, ReadOnlySaysSoInPlainWords) {
  const TestFolder folder;
  const fs::path file = folder.path / "CARS.REF";
  writeFileBytes(file, sampleCarFileBytes());
  const LeagueRun run = recordedLeague(file, [](Editor& editor) { ::chmod(editor.file.c_str(), 0444); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "racetime-cars: cannot write " + file.string() + ": read-only file; nothing changed\n");
}

}  // namespace
}  // namespace racetime
