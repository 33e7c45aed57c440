// The data folder flags: --data-dir DIR and --user-data.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "shell/command_line.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Each test may change the current folder; this puts it back.
class DataFolder : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the process has left folder when its destructor
  // runs.
  void TearDown() override { fs::current_path(startFolder_); }
  TestFolder folder;

 private:
  // Read while the fixture is built, thus before the test body can move elsewhere.
  fs::path startFolder_ = fs::current_path();
};

// Puts a program name in front, so that args has the layout main gets. nullopt means the run may
// go on; a number is the exit status to end with. args is a copy, so the caller's list stays as it
// was.
std::optional<int> parse(std::vector<const char*> args, RunOptions& options) {
  args.insert(args.begin(), "racetime");
  return parseCommandLine(static_cast<int>(args.size()), args.data(), options);
}

// XDG_DATA_HOME wins when it is an absolute path; unset, empty or relative, it gives way to HOME.
// With neither usable the result is an empty path, as for "data" and "home", both relative.
TEST(UserDataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/racetime"},
      {"/x/data", nullptr, "/x/data/racetime"},
      {nullptr, "/home/u", "/home/u/.local/share/racetime"},
      {"", "/home/u", "/home/u/.local/share/racetime"},
      // A relative XDG_DATA_HOME is not valid and is passed over.
      {"data", "/home/u", "/home/u/.local/share/racetime"},
      {nullptr, nullptr, ""},
      {"data", "home", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(userDataFolder(c.xdgDataHome, c.home), fs::path(c.expected))
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

TEST_F(DataFolder, AMissingFolderIsMadeWithItsParentsAndEntered) {
  const fs::path target = folder.path / "a" / "b";
  EXPECT_EQ(enterDataFolder(target), "");
  EXPECT_TRUE(fs::is_directory(target));
  // The current path comes back with links resolved, so the target has to be made canonical before
  // the two can match.
  EXPECT_EQ(fs::current_path(), fs::canonical(target));
  EXPECT_TRUE(fs::is_empty(target)) << "the trial file was left behind";
}

TEST_F(DataFolder, AnExistingFolderIsEnteredAsItIs) {
  writeFileBytes(folder.path / "CARS.REF", "cars");
  EXPECT_EQ(enterDataFolder(folder.path), "");
  EXPECT_EQ(fs::current_path(), fs::canonical(folder.path));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

TEST_F(DataFolder, FoldersThatCannotBeMadeOrWrittenAreRefusedAndLeftAlone) {
  writeFileBytes(folder.path / "file", "x");
  struct Case {
    fs::path path;
    // Text that ends in a colon and a blank is only the start of the message: the system's reason
    // follows, and its wording is not fixed.
    std::string expected;
  };
  // /proc takes no new files, not even from root.
  const Case cases[] = {
      {folder.path / "file", (folder.path / "file").string() + " is not a folder"},
      {folder.path / "file" / "sub", "cannot make the folder " + (folder.path / "file" / "sub").string() + ": "},
      {"/proc", "cannot write in the folder /proc: "},
      {"/proc/racetime-data", "cannot make the folder /proc/racetime-data: "},
  };
  // A refused folder must leave the process where it was; each case is checked against this.
  const fs::path before = fs::current_path();
  for (const Case& c : cases) {
    const std::string error = enterDataFolder(c.path);
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
    if (c.expected.ends_with(": ")) {
      EXPECT_GT(error.size(), c.expected.size()) << "no reason given: " << error;
    }
    EXPECT_EQ(fs::current_path(), before) << c.path;
  }
  // Nothing was made on the way to a refusal.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"file"});
}

TEST_F(DataFolder, DataDirEntersTheFolderAndKeepsRelativeOutputsWhereTheyWereTyped) {
  fs::current_path(folder.path);
  RunOptions options;
  // Parsing moves the process into data, yet the relative outputs must still mean the folder it
  // started in: shots becomes start/shots, not start/data/shots.
  EXPECT_EQ(parse({"--headless", "--shots", "shots", "--tone-log", "tones.txt", "--data-dir", "data"}, options),
            std::nullopt);
  const fs::path start = fs::canonical(folder.path);
  EXPECT_EQ(fs::current_path(), start / "data");
  EXPECT_EQ(options.headlessOptions.shotsDirectory, start / "shots");
  EXPECT_EQ(options.headlessOptions.toneLog, start / "tones.txt");
  EXPECT_TRUE(fs::is_directory(start / "shots"));
}

TEST_F(DataFolder, UserDataEntersTheFolderUnderXdgDataHome) {
  fs::current_path(folder.path);
  ::setenv("XDG_DATA_HOME", (folder.path / "xdg").c_str(), 1);
  RunOptions options;
  // Neither xdg nor racetime below it exists yet, so the flag has to make both.
  EXPECT_EQ(parse({"--headless", "--user-data"}, options), std::nullopt);
  EXPECT_EQ(fs::current_path(), fs::canonical(folder.path) / "xdg" / "racetime");
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(DataFolder, BadDataFoldersEndWithStatusTwo) {
  fs::current_path(folder.path);
  writeFileBytes(folder.path / "file", "x");
  // In turn: a file in the folder's place, a folder below a file, an empty name, and both folder
  // flags at once.
  const std::vector<std::vector<const char*>> lines = {
      {"--headless", "--data-dir", "file"},
      {"--headless", "--data-dir", "file/sub"},
      {"--headless", "--data-dir", ""},
      {"--headless", "--data-dir", "a", "--user-data"},
  };
  for (const auto& line : lines) {
    RunOptions options;
    // line[2] is the folder's name, which tells the cases apart in a failure.
    EXPECT_EQ(parse(line, options), kExitBadCommandLine) << line[2];
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.path));
  }
  // The folder a from the last line is missing too: the clash of the two flags is found before a
  // is made.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace racetime
