// A writable car file in a folder its user cannot change (a shared folder):
// racetime finds out at the list, writes results into the file in place and
// says so once; the bytes are those a race writes in a writable folder. Run
// as a user without rights to the folder: the superuser has every right, so
// as root the programs run as "nobody", from copies of their own in a folder
// that user may enter (the build may lie in a folder of root's alone, as in a
// clone under `mktemp -d`), over car folders in there too. The tests skip
// only where the superuser cannot become that user.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/sample_cars.h"
#include "stages/car_list.h"
#include "support/test_folder.h"
#include "tools/program_start.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kRace = "S2{Enter}S3{Enter}xx{at 60}xE";
const std::string kInPlaceLine = std::string("racetime: ") + kInPlaceNote + "\n";

// The user the program runs as: this one (no uid), or "nobody" when the tests
// run as the superuser; not possible when the superuser cannot become nobody,
// or nobody cannot run `program`.
struct TestUser {
  bool possible = true;
  std::optional<uid_t> uid;
};

TestUser testUser(const fs::path& program) {
  if (::geteuid() != 0) return {};
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::access(program.c_str(), X_OK) == 0 ? 0 : 1);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {false, std::nullopt};
  return {true, kNobody};
}

class ReadOnlyFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(place.path, fs::perms(0755));
    fs::copy_file(RACETIME_BINARY, program);
    fs::copy_file(RACETIME_CARS_BINARY, editor);
    const TestUser user = testUser(program);
    if (!user.possible) GTEST_SKIP() << "cannot run the program as a user without rights to a folder";
    runAs = user.uid;
    // The notes of results written in place go to a state folder of the
    // test's, the user's own.
    if (runAs) {
      ASSERT_EQ(::chown(state.path.c_str(), *runAs, *runAs), 0);
    }
    ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
  }
  void TearDown() override { fs::permissions(folder.path, fs::perms::owner_all, fs::perm_options::add); }

  // The folder holding a car file that `runAs` may write, the folder itself
  // (mode `folderMode`) not, or, sticky, only for files of its own.
  void makeFolder(fs::perms folderMode, bool fileOfAnotherUser = false) {
    writeFileBytes(carFile(), sampleCarFileBytes());
    fs::permissions(carFile(), fs::perms(0666));
    if (runAs && !fileOfAnotherUser) {
      ASSERT_EQ(::chown(carFile().c_str(), *runAs, *runAs), 0);
    }
    fs::permissions(folder.path, folderMode);
  }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  // The bytes the same race leaves in a folder its user may write.
  std::string bytesOfTheRaceInAWritableFolder() {
    const TestFolder writable(place.path);
    writeFileBytes(writable.path / "CARS.REF", sampleCarFileBytes());
    fs::permissions(writable.path, fs::perms::all);
    fs::permissions(writable.path / "CARS.REF", fs::perms(0666));
    StartedProgram race = startProgram(program, writable.path, {"--headless", "--keys", kRace}, runAs);
    const EditorRun ended = finishProgram(race);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.err, "");
    return readFileBytes(writable.path / "CARS.REF");
  }

  EditorRun race(const std::vector<std::string>& extra = {}, const fs::path& from = {}) {
    std::vector<std::string> args = {"--headless", "--keys", kRace};
    args.insert(args.end(), extra.begin(), extra.end());
    StartedProgram started = startProgram(program, from.empty() ? folder.path : from, args, runAs);
    return finishProgram(started);
  }

  // The programs' copies and the car folders, in a folder every user may enter.
  TestFolder place;
  const std::string program = (place.path / "racetime").string();
  const std::string editor = (place.path / "racetime-cars").string();
  std::optional<uid_t> runAs;
  TestFolder folder{place.path};
  TestFolder state{place.path};
};

TEST_F(ReadOnlyFolder, ResultIsWrittenInPlaceWithTheBytesOfAWritableFolder) {
  const std::string expected = bytesOfTheRaceInAWritableFolder();
  ASSERT_NE(expected, sampleCarFileBytes()) << "the race was recorded";
  makeFolder(fs::perms(0555));
  struct stat before {};
  ASSERT_EQ(::stat(carFile().c_str(), &before), 0);
  const EditorRun ended = race();
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, kInPlaceLine) << "said once, though the list opened the file twice";
  EXPECT_EQ(readFileBytes(carFile()), expected);
  struct stat after {};
  ASSERT_EQ(::stat(carFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  EXPECT_EQ(state.entries(), std::vector<std::string>{"racetime"}) << "the notes' folder, made";
  EXPECT_TRUE(fs::is_empty(state.path / "racetime")) << "no note left";
}

TEST_F(ReadOnlyFolder, GivenAsTheDataFolderItIsTakenToo) {
  const std::string expected = bytesOfTheRaceInAWritableFolder();
  makeFolder(fs::perms(0555));
  const EditorRun ended = race({"--data-dir", folder.path.string()}, "/");
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, kInPlaceLine);
  EXPECT_EQ(readFileBytes(carFile()), expected);
}

// A shared folder as /tmp is: anyone may make files there, but only a file's
// owner may rename another over it.
TEST_F(ReadOnlyFolder, ASharedFolderWhereTheFileIsAnotherUsersIsWrittenInPlace) {
  if (!runAs) GTEST_SKIP() << "needs a file of another user: run as the superuser";
  const std::string expected = bytesOfTheRaceInAWritableFolder();
  makeFolder(fs::perms(01777), true);
  const EditorRun ended = race();
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, kInPlaceLine);
  EXPECT_EQ(readFileBytes(carFile()), expected);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// A file that is read-only itself is refused as the list opens it, before
// any race.
TEST_F(ReadOnlyFolder, AReadOnlyFileIsStillError75AtTheList) {
  makeFolder(fs::perms(0555));
  fs::permissions(carFile(), fs::perms(0444));
  const EditorRun ended = race();
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find("Error 75 at pgm-ctr: 1400"), std::string::npos) << ended.err;
  EXPECT_NE(ended.err.find("so race results cannot be recorded"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.err.find(kInPlaceNote), std::string::npos) << ended.err;
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
}

// The editor cannot put a new file beside the car file there: it says that
// the folder is what refuses, not the file, which its user may write.
TEST_F(ReadOnlyFolder, TheEditorNamesTheFolderThatCannotBeWritten) {
  makeFolder(fs::perms(0555));
  StartedProgram set = startProgram(editor, folder.path, {"set", "1", "won=3"}, runAs);
  const EditorRun ended = finishProgram(set);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err,
            "racetime-cars: cannot write CARS.REF: the current folder cannot be written: permission denied; nothing "
            "changed\n");
  StartedProgram elsewhere = startProgram(editor, "/", {"--file", carFile().string(), "set", "1", "won=3"}, runAs);
  EXPECT_EQ(finishProgram(elsewhere).err, "racetime-cars: cannot write " + carFile().string() + ": its folder " +
                                              folder.path.string() +
                                              " cannot be written: permission denied; nothing changed\n");
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
}

}  // namespace
}  // namespace racetime
