// Output files: complete or not at all, links followed, devices and pipes
// written directly; and the same-file check the car file's guard rests on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/files/output_file.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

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
  // Exactly one name may remain, so a helper file left beside the finished output would fail here.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, NeverCompletedIsRemovedAndTheOldFileStays) {
  TestFolder folder;
  const fs::path path = folder.path / "out.txt";
  writeFileBytes(path, "old");
  {
    // The inner block ends the object's life without complete(), so its destructor has run, and
    // any cleanup is done, before the checks below look at the folder.
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error)) << error;
    ASSERT_TRUE(file.write("half", error)) << error;
  }
  EXPECT_EQ(readFileBytes(path), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, ReplacesALinkNeverTheFileItLeadsTo) {
  TestFolder folder;
  fs::create_directory(folder.path / "data");
  writeFileBytes(folder.path / "data" / "real.txt", "old");
  fs::create_symlink("data/real.txt", folder.path / "link.txt");
  // After this line real.txt can be reached by three names. Writing through either link would
  // change what real.txt reads as, which the last check rules out; each write must put a new file
  // under its own name instead.
  fs::create_hard_link(folder.path / "data" / "real.txt", folder.path / "hard.txt");
  std::string error;
  ASSERT_TRUE(writeOutputFile(folder.path / "link.txt", "new", error)) << error;
  ASSERT_TRUE(writeOutputFile(folder.path / "hard.txt", "newer", error)) << error;
  EXPECT_FALSE(fs::is_symlink(folder.path / "link.txt"));
  EXPECT_EQ(readFileBytes(folder.path / "link.txt"), "new");
  EXPECT_EQ(readFileBytes(folder.path / "hard.txt"), "newer");
  EXPECT_EQ(readFileBytes(folder.path / "data" / "real.txt"), "old");
}

TEST(OutputFile, WritesAPipeDirectly) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string error;
  // The path names the pipe's write end by its descriptor number. Nothing reads yet, but the 16
  // bytes fit in the pipe's buffer, so the write does not block.
  EXPECT_TRUE(writeOutputFile("/dev/fd/" + std::to_string(ends[1]), "through the pipe", error)) << error;
  ::close(ends[1]);
  char bytes[64] = {};
  const ssize_t got = ::read(ends[0], bytes, sizeof bytes);
  ::close(ends[0]);
  // A failed read returns -1, which would turn into a huge size; it counts as no bytes, so the
  // comparison fails cleanly.
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got > 0 ? got : 0)), "through the pipe");
}

TEST(OutputFile, SaysWhyItCannotBeWritten) {
  TestFolder folder;
  fs::create_directory(folder.path / "sub");
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {folder.path / "sub", (folder.path / "sub").string() + ": is a directory"},
      {folder.path / "missing" / "out.txt", (folder.path / "missing" / "out.txt").string() + ": no such file or directory"},
      {"/dev/full", "/dev/full: no space left on device"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeOutputFile(c.path, "bytes", error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  // None of the failed writes may leave anything behind; only the folder made above remains.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"sub"}));
}

TEST(SameFile, OneFileByInodeOrByItsPathOnceLinksAreResolved) {
  TestFolder folder;
  // The names below are relative, and the link targets too, so this has to come before the first
  // of them is used.
  InsideFolder inside(folder.path);
  writeFileBytes("CARS.REF", "cars");
  writeFileBytes("other", "other");
  fs::create_directory("sub");
  fs::create_symlink("CARS.REF", "link");
  fs::create_hard_link("CARS.REF", "hard");
  // The target does not exist, so there is no inode to compare, and "dangling" can match
  // "future.ref" only by its resolved path. The hard link is the opposite case: its path differs
  // and only the inode matches.
  fs::create_symlink("future.ref", "dangling");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"CARS.REF", "CARS.REF", true},   {"./CARS.REF", "CARS.REF", true}, {"sub/../CARS.REF", "CARS.REF", true},
      {"link", "CARS.REF", true},       {"hard", "CARS.REF", true},       {"dangling", "future.ref", true},
      {"sub/../future.ref", "dangling", true},
      {"other", "CARS.REF", false},     {"cars.ref", "CARS.REF", false},  {"missing", "CARS.REF", false},
      {"sub", "CARS.REF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
}

}  // namespace
}  // namespace racetime
