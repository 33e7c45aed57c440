// Output files: complete or not at all, links followed, devices and pipes
// written directly, and each failure said in one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_folder.h"
#include "system/files/output_file.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// The file is looked at in three states: "old" before the opening, "old" still after two writes,
// and "new bytes" once complete() has returned. The folder's listing at the end shows that no
// working file stays beside it.
TEST(OutputFile, AppearsOnlyWhenCompleteAndLeavesNothingElse) {
  TestFolder folder;
  const fs::path path = folder.path / "out.txt";
  writeFileBytes(path, "old");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.open(path, error)) << error;
  ASSERT_TRUE(file.write("new ", error)) << error;
  ASSERT_TRUE(file.write("bytes", error)) << error;
  EXPECT_EQ(readFileBytes(path), "old") << "the old file stays until the new one is complete";
  ASSERT_TRUE(file.complete(error)) << error;
  EXPECT_EQ(readFileBytes(path), "new bytes");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

// The inner block ends the OutputFile's life without complete(), so dropping it has to do the
// cleaning up; the checks stand after the block for that reason.
TEST(OutputFile, NeverCompletedIsRemovedAndTheOldFileStays) {
  TestFolder folder;
  const fs::path path = folder.path / "out.txt";
  writeFileBytes(path, "old");
  {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error)) << error;
    ASSERT_TRUE(file.write("half", error)) << error;
  }
  EXPECT_EQ(readFileBytes(path), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

// The link's target is relative and counts from the link's own folder, so link.txt leads to
// data/real.txt. Replacing the link itself would leave a plain file in its place and "old" in
// real.txt.
TEST(OutputFile, ALinkLeadsToTheFileReplacedAndAReadOnlyOneIsKept) {
  TestFolder folder;
  fs::create_directory(folder.path / "data");
  writeFileBytes(folder.path / "data" / "real.txt", "old");
  fs::create_symlink("data/real.txt", folder.path / "link.txt");
  writeFileBytes(folder.path / "ro.txt", "read-only");
  fs::permissions(folder.path / "ro.txt", fs::perms(0444));
  std::string error;
  ASSERT_TRUE(writeOutputFile(folder.path / "link.txt", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(folder.path / "link.txt"));
  EXPECT_EQ(readFileBytes(folder.path / "data" / "real.txt"), "new");
  EXPECT_FALSE(writeOutputFile(folder.path / "ro.txt", "new", error));
  EXPECT_EQ(error, (folder.path / "ro.txt").string() + ": read-only file");
  EXPECT_EQ(readFileBytes(folder.path / "ro.txt"), "read-only");
}

TEST(OutputFile, WritesAPipeDirectly) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string error;
  // The 16 bytes fit in the pipe's buffer, so one thread can write first and read later. Closing
  // the write end before the read lets it meet the end of the data instead of waiting, should
  // nothing have arrived.
  EXPECT_TRUE(writeOutputFile("/dev/fd/" + std::to_string(ends[1]), "through the pipe", error)) << error;
  ::close(ends[1]);
  char bytes[64] = {};
  const ssize_t got = ::read(ends[0], bytes, sizeof bytes);
  ::close(ends[0]);
  // A failed read gives -1, which as std::size_t would be a huge length, so it counts as 0.
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got > 0 ? got : 0)), "through the pipe");
}

TEST(OutputFile, SaysWhyItCannotBeWritten) {
  TestFolder folder;
  fs::create_directory(folder.path / "sub");
  // /dev/full can be opened but refuses the bytes, so it covers a failing write; the other two
  // fail because of their paths.
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {folder.path / "sub", (folder.path / "sub").string() + ": is a directory"},
      {folder.path / "missing" / "out.txt",
       (folder.path / "missing" / "out.txt").string() + ": no such file or directory"},
      {"/dev/full", "/dev/full: no space left on device"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeOutputFile(c.path, "bytes", error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  // The failed write to missing/out.txt must not have made its folder.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"sub"}));
}

}  // namespace
}  // namespace racetime
