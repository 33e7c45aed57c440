// Where a path leads: links followed one at a time, this program's own
// descriptors found whichever way they are named, and the same-file check the
// car file's guards rest on.

#include "system/files/file_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_folder.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Following stops at the first name of one of this process's descriptors and keeps that spelling:
// /dev/stdout ends at /proc/self/fd/1, while /dev/fd/0 stays as given, and neither goes on to the
// terminal or pipe behind it. Other paths end at a file with descriptor -1, even one not there
// yet, such as nowhere/file.
TEST(FollowLinks, EndsAtAFileOrAtAnOpenDescriptorOfThisProgram) {
  TestFolder folder;
  // Destroyed before `folder`, so the old folder is current again by the time this one is removed.
  InsideFolder inside(folder.path);
  const int open = ::open("/dev/null", O_WRONLY);
  // Below 3 are the standard streams, which have cases of their own.
  ASSERT_GE(open, 3);
  const std::string fd = std::to_string(open);
  fs::create_directory("data");
  writeFileBytes("data/real", "real");
  fs::create_symlink("data/real", "link");
  fs::create_symlink("link", "second");
  fs::create_symlink("/dev/fd/" + fd, "to-descriptor");
  fs::create_symlink("/dev/stdout", "to-stdout");
  fs::create_symlink("nowhere/file", "dangling");
  const std::string pid = std::to_string(::getpid());
  struct Case {
    std::string path;
    fs::path end;
    int descriptor;
  } cases[] = {
      {"data/real", "data/real", -1},
      {"link", "data/real", -1},
      {"second", "data/real", -1},
      {"dangling", "nowhere/file", -1},
      {"missing", "missing", -1},
      {"/dev/stdout", "/proc/self/fd/1", 1},
      {"/dev/stderr", "/proc/self/fd/2", 2},
      {"to-stdout", "/proc/self/fd/1", 1},
      {"/dev/fd/0", "/dev/fd/0", 0},
      {"to-descriptor", "/dev/fd/" + fd, open},
      {"/proc/self/fd/" + fd, "/proc/self/fd/" + fd, open},
      {"/proc/" + pid + "/fd/" + fd, "/proc/" + pid + "/fd/" + fd, open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const LinkEnd end = followLinks(c.path);
    EXPECT_EQ(end.path, c.end);
    EXPECT_EQ(end.descriptor, c.descriptor);
  }
  ::close(open);
}

// The link a leads to b and b back to a, so following has to give up with an error; no throw would
// show here as 0.
TEST(FollowLinks, ALoopIsNoPath) {
  TestFolder folder;
  InsideFolder inside(folder.path);
  fs::create_symlink("b", "a");
  fs::create_symlink("a", "b");
  EXPECT_EQ(errorNumberOf([] { followLinks("a"); }), error::pathNotFound);
}

TEST(SameFile, OneFileByInodeOrByItsPathOnceLinksAreResolved) {
  TestFolder folder;
  InsideFolder inside(folder.path);
  writeFileBytes("CARS.REF", "cars");
  writeFileBytes("other", "other");
  fs::create_directory("sub");
  fs::create_symlink("CARS.REF", "link");
  fs::create_hard_link("CARS.REF", "hard");
  // future.ref is never made, so there is no inode to compare and only the paths can match once
  // links are followed; "hard" is the reverse, a second name with the same inode and no link to
  // follow.
  fs::create_symlink("future.ref", "dangling");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"CARS.REF", "CARS.REF", true},
      {"./CARS.REF", "CARS.REF", true},
      {"sub/../CARS.REF", "CARS.REF", true},
      {"link", "CARS.REF", true},
      {"hard", "CARS.REF", true},
      {"dangling", "future.ref", true},
      {"sub/../future.ref", "dangling", true},
      {"other", "CARS.REF", false},
      {"cars.ref", "CARS.REF", false},
      {"missing", "CARS.REF", false},
      {"sub", "CARS.REF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
}

}  // namespace
}  // namespace racetime
