// The one file writer: where the bytes of each kind of target go, what it
// refuses to replace, the leftovers it removes (and the ones it keeps), and a
// signal to end arriving part way.

#include "system/files/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/file_faults.h"
#include "support/test_folder.h"
#include "system/files/file_errors.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

constexpr WriteOptions kOutput{};

std::string reasonOfWriting(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  try {
    writeWholeFile(path, path.string(), bytes, options);
  } catch (const RuntimeError& error) {
    return error.reason;
  }
  return "";
}

ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Where the bytes of a regular file go: the file the path leads to, replaced
// whole, its permissions kept; a link on the way stays a link.
TEST(FileWriter, AReplacedFileIsTheOneThePathLeadsTo) {
  const std::string longName(250, 'n');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> setUp;
    const char* written;             // the path given
    std::string holds;               // the file that must hold the bytes
    mode_t mode;                     // its permissions afterwards
    std::vector<std::string> links;  // paths that must still be links
  };
  const Case cases[] = {
      {"a new file", [](const fs::path&) {}, "new.txt", "new.txt", 0644, {}},
      {"an old file keeps its permissions",
       [](const fs::path& f) {
         writeFileBytes(f / "old.txt", "old bytes, longer than the new");
         fs::permissions(f / "old.txt", fs::perms(0640));
       },
       "old.txt",
       "old.txt",
       0640,
       {}},
      {"a link leads to the file replaced",
       [](const fs::path& f) {
         fs::create_directory(f / "data");
         writeFileBytes(f / "data" / "real.txt", "old");
         fs::permissions(f / "data" / "real.txt", fs::perms(0600));
         fs::create_symlink("data/real.txt", f / "link.txt");
       },
       "link.txt",
       "data/real.txt",
       0600,
       {"link.txt"}},
      {"a chain of links, relative and absolute",
       [](const fs::path& f) {
         fs::create_directory(f / "data");
         writeFileBytes(f / "data" / "real.txt", "old");
         fs::create_symlink(f / "data" / "real.txt", f / "data" / "second");
         fs::create_symlink("data/second", f / "first");
       },
       "first",
       "data/real.txt",
       0644,
       {"first", "data/second"}},
      {"a link that leads nowhere yet makes the file it names",
       [](const fs::path& f) {
         fs::create_directory(f / "data");
         fs::create_symlink("data/made.txt", f / "dangling");
       },
       "dangling",
       "data/made.txt",
       0644,
       {"dangling"}},
      {"a name of 250 bytes", [](const fs::path&) {}, longName.c_str(), longName, 0644, {}},
  };
  const mode_t oldMask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    c.setUp(folder.path);
    writeWholeFile(folder.path / c.written, c.written, "new bytes", kOutput);
    EXPECT_EQ(readFileBytes(folder.path / c.holds), "new bytes");
    EXPECT_EQ(modeOf(folder.path / c.holds), c.mode);
    for (const std::string& link : c.links) EXPECT_TRUE(fs::is_symlink(folder.path / link)) << link;
    EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
  }
  ::umask(oldMask);
}

TEST(FileWriter, TheOldFileStaysUntilTheNewOneIsComplete) {
  TestFolder folder;
  const fs::path path = folder.path / "out.txt";
  writeFileBytes(path, "old");
  const ino_t before = inodeOf(path);
  {
    const FileCalls calls = systemFileCalls();
    FileWriter writer(calls);
    writer.start(path, "out.txt", kOutput);
    writer.write("half");
    EXPECT_EQ(readFileBytes(path), "old");
    EXPECT_EQ(hiddenFilesIn(folder.path).size(), 1u) << "written under a hidden name beside it";
  }
  EXPECT_EQ(readFileBytes(path), "old") << "given up: the old file as it was";
  EXPECT_EQ(inodeOf(path), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.txt"});
}

// A replaced file's old bytes are copied whole, whatever its length and
// whatever length the system gave for it (a file that grew or shrank since),
// and the copy reads it in pieces of at most a megabyte, however long it is.
TEST(FileWriter, CopiesTheOldBytesWholeInPiecesSizedToTheFile) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Case {
    const char* what;
    std::size_t length;
    std::int64_t lengthGiven;  // what the size call says; -2: the truth
    std::size_t largestRead;
  };
  const Case cases[] = {
      {"an empty file", 0, -2, 4096},
      {"one byte", 1, -2, 1},
      {"three and a half car records", 116 * 3 + 50, -2, 116 * 3 + 50},
      {"a megabyte", kMiB, -2, kMiB},
      {"a megabyte and a byte", kMiB + 1, -2, kMiB},
      {"two megabytes and five bytes", 2 * kMiB + 5, -2, kMiB},
      {"a file longer than it was", 5000, 10, 10},
      {"a file shorter than it was", 10, 5000, 5000},
      {"a file whose length is not known", 5000, -1, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const fs::path path = folder.path / "CARS.REF";
    std::string before(c.length, '\0');
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>('a' + i % 23);
    writeFileBytes(path, before);
    FileCalls calls = systemFileCalls();
    std::size_t largestRead = 0;
    calls.readAt = [&, real = calls.readAt](int descriptor, void* bytes, std::size_t count, std::int64_t position) {
      largestRead = std::max(largestRead, count);
      return real(descriptor, bytes, count, position);
    };
    if (c.lengthGiven != -2) calls.sizeOf = [&](int) { return c.lengthGiven; };
    FileWriter writer(calls);
    writer.start(path, "CARS.REF", kCarFileWrite);
    writer.copyOldBytes();
    writer.write("+");
    writer.complete();
    EXPECT_EQ(readFileBytes(path), before + "+");
    EXPECT_EQ(largestRead, c.largestRead);
  }
}

// Anything that is not a regular file is written through as it is: nothing
// renamed, the path still what it was.
TEST(FileWriter, DevicesPipesAndOpenDescriptorsAreWrittenDirectly) {
  struct Target {
    fs::path path;
    std::function<std::string()> received;  // what arrived, once written
  };
  struct Case {
    const char* what;
    std::function<Target(const fs::path& folder, std::vector<int>& toClose)> make;
  };
  const auto pipeEnds = [](std::vector<int>& toClose) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    toClose.push_back(ends[0]);
    toClose.push_back(ends[1]);
    return std::pair{ends[0], ends[1]};
  };
  const auto readSome = [](int descriptor) {
    char bytes[256] = {};
    const ssize_t got = ::read(descriptor, bytes, sizeof bytes);
    return std::string(bytes, static_cast<std::size_t>(got > 0 ? got : 0));
  };
  const Case cases[] = {
      {"a pipe as /dev/fd/N",
       [&](const fs::path&, std::vector<int>& toClose) {
         const auto [in, out] = pipeEnds(toClose);
         return Target{"/dev/fd/" + std::to_string(out), [=] { return readSome(in); }};
       }},
      {"a pipe as /proc/self/fd/N",
       [&](const fs::path&, std::vector<int>& toClose) {
         const auto [in, out] = pipeEnds(toClose);
         return Target{"/proc/self/fd/" + std::to_string(out), [=] { return readSome(in); }};
       }},
      {"a link to /dev/fd/N",
       [&](const fs::path& folder, std::vector<int>& toClose) {
         const auto [in, out] = pipeEnds(toClose);
         fs::create_symlink("/dev/fd/" + std::to_string(out), folder / "to-the-pipe");
         return Target{folder / "to-the-pipe", [=] { return readSome(in); }};
       }},
      {"a named pipe with a reader",
       [&](const fs::path& folder, std::vector<int>& toClose) {
         const fs::path fifo = folder / "fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         toClose.push_back(in);
         return Target{fifo, [=] { return readSome(in); }};
       }},
      {"an open regular file, written at its offset and never renamed",
       [&](const fs::path& folder, std::vector<int>& toClose) {
         const fs::path file = folder / "redirected";
         const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         toClose.push_back(out);
         EXPECT_EQ(::write(out, "head ", 5), 5);
         const ino_t inode = inodeOf(file);
         return Target{"/proc/self/fd/" + std::to_string(out), [=] {
                         EXPECT_EQ(inodeOf(file), inode);
                         return readFileBytes(file).substr(5);
                       }};
       }},
      {"a listening socket",
       [&](const fs::path& folder, std::vector<int>& toClose) {
         const fs::path path = folder / "socket";
         const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         path.native().copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         EXPECT_EQ(::listen(listening, 1), 0);
         toClose.push_back(listening);
         return Target{path, [=, &toClose] {
                         const int accepted = ::accept(listening, nullptr, nullptr);
                         toClose.push_back(accepted);
                         return readSome(accepted);
                       }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    std::vector<int> toClose;
    const Target target = c.make(folder.path, toClose);
    const std::vector<std::string> before = folder.entries();
    writeWholeFile(target.path, target.path.string(), "straight through", kOutput);
    EXPECT_EQ(target.received(), "straight through");
    EXPECT_EQ(folder.entries(), before);
    for (const int descriptor : toClose) ::close(descriptor);
  }
  EXPECT_EQ(reasonOfWriting("/dev/null", "gone", kOutput), "");
  EXPECT_EQ(reasonOfWriting("/dev/full", "no room", kOutput), "no space left on device");
}

TEST(FileWriter, RefusesWhatItMayNotReplaceAndLeavesItAsItWas) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> setUp;
    WriteOptions options;
    std::string reason;
    bool asRootOnly = false, notAsRoot = false;
  };
  const Case cases[] = {
      {"a file without write permission",
       [](const fs::path& f) {
         writeFileBytes(f / "ro.gif", "kept");
         fs::permissions(f / "ro.gif", fs::perms(0444));
         return f / "ro.gif";
       },
       kOutput, "read-only file"},
      {"a link to a file without write permission",
       [](const fs::path& f) {
         writeFileBytes(f / "ro.gif", "kept");
         fs::permissions(f / "ro.gif", fs::perms(0444));
         fs::create_symlink("ro.gif", f / "link.gif");
         return f / "link.gif";
       },
       kOutput, "read-only file"},
      {"a file others may write, but not its owner",
       [](const fs::path& f) {
         writeFileBytes(f / "theirs.txt", "kept");
         fs::permissions(f / "theirs.txt", fs::perms(0466));
         return f / "theirs.txt";
       },
       kOutput, "permission denied", false, true},
      {"a folder",
       [](const fs::path& f) {
         fs::create_directory(f / "sub");
         return f / "sub";
       },
       kOutput, "is a directory"},
      {"a missing folder", [](const fs::path& f) { return f / "missing" / "out.txt"; }, kOutput,
       "no such file or directory"},
      {"a car file that is a named pipe",
       [](const fs::path& f) {
         EXPECT_EQ(::mkfifo((f / "CARS.REF").c_str(), 0600), 0);
         return f / "CARS.REF";
       },
       kCarFileWrite, "not a regular file"},
      {"a car file that is a device", [](const fs::path&) { return fs::path("/dev/null"); }, kCarFileWrite,
       "not a regular file"},
      {"a link someone else planted in a shared folder",
       [](const fs::path& f) {
         fs::create_directory(f / "shared");
         fs::permissions(f / "shared", fs::perms(01777));
         writeFileBytes(f / "mine.txt", "kept");
         fs::create_symlink(f / "mine.txt", f / "shared" / "out.txt");
         EXPECT_EQ(::lchown((f / "shared" / "out.txt").c_str(), 65534, 65534), 0);
         return f / "shared" / "out.txt";
       },
       kOutput, "", true},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.asRootOnly && !root) || (c.notAsRoot && root)) continue;
    TestFolder folder;
    const fs::path path = c.setUp(folder.path);
    const std::vector<std::string> before = folder.entries();
    const std::string kept = fs::is_regular_file(path) ? readFileBytes(path) : "";
    const mode_t mode = modeOf(path);
    const std::string reason = reasonOfWriting(path, "new", c.options);
    if (c.reason.empty()) {
      EXPECT_TRUE(reason.starts_with("a link in a shared folder that belongs to another user")) << reason;
    } else {
      EXPECT_EQ(reason, c.reason);
    }
    EXPECT_EQ(folder.entries(), before);
    EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(readFileBytes(path), kept);
      EXPECT_EQ(modeOf(path), mode);
    }
    if (fs::exists(folder.path / "mine.txt")) {
      EXPECT_EQ(readFileBytes(folder.path / "mine.txt"), "kept");
    }
  }
}

// Leaves a writer's hidden file in `folder` as a writer killed part way
// leaves it: begun and written, in a process that then ends on the spot.
void leaveWritersFile(const fs::path& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    const FileCalls calls = systemFileCalls();
    FileWriter writer(calls);
    writer.start(folder / "killed.txt", "killed.txt", WriteOptions{.sweepsLeftovers = false});
    writer.write("half");
    ::_exit(9);  // as killed: nothing is cleaned up
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

// Only what a writer of this program left is removed by the next writer in
// its folder: a file named as a hidden file, owned by the user who sweeps, in
// the writer's mode, with its lock free. Everything else of such a name stays.
TEST(FileWriter, TheSweepRemovesOnlyTheFilesItsWritersLeft) {
  const bool root = ::geteuid() == 0;
  TestFolder folder;
  fs::permissions(folder.path, fs::perms(01777));  // a shared folder, as /tmp
  const auto at = [&](const char* name) { return folder.path / name; };
  struct Kept {
    const char* what;
    const char* name;
  };
  std::vector<Kept> kept;
  // A file of the user's own that happens to have such a name, and an
  // output once written under it, each with a finished file's permissions.
  writeFileBytes(at(".racetime-users000.tmp"), "the user's");
  kept.push_back({"a user's file of that name", ".racetime-users000.tmp"});
  writeFileBytes(at(".racetime-output00.tmp"), "a finished output");
  fs::permissions(at(".racetime-output00.tmp"), fs::perms(0600));
  kept.push_back({"a finished output of that name", ".racetime-output00.tmp"});
  // Another user's, in the writer's mode (only root can make it here).
  if (root) {
    writeFileBytes(at(".racetime-another.tmp"), "another user's");
    fs::permissions(at(".racetime-another.tmp"), fs::perms(01600));
    ASSERT_EQ(::chown(at(".racetime-another.tmp").c_str(), 65534, 65534), 0);
    kept.push_back({"another user's file in a shared folder", ".racetime-another.tmp"});
  }
  // A link, a FIFO and a folder of such a name, in the writer's mode.
  writeFileBytes(at("linked"), "led to");
  fs::permissions(at("linked"), fs::perms(01600));
  fs::create_symlink(at("linked"), at(".racetime-link0000.tmp"));
  kept.push_back({"a symbolic link", ".racetime-link0000.tmp"});
  ASSERT_EQ(::mkfifo(at(".racetime-fifo0000.tmp").c_str(), 01600), 0);
  fs::permissions(at(".racetime-fifo0000.tmp"), fs::perms(01600));
  kept.push_back({"a FIFO", ".racetime-fifo0000.tmp"});
  fs::create_directory(at(".racetime-folder00.tmp"));
  fs::permissions(at(".racetime-folder00.tmp"), fs::perms(01700));
  kept.push_back({"a folder", ".racetime-folder00.tmp"});
  // A live writer's, and a dead one's.
  const auto added = [&](const std::vector<std::string>& before) {
    std::vector<std::string> now = hiddenFilesIn(folder.path);
    std::erase_if(now,
                  [&](const std::string& f) { return std::find(before.begin(), before.end(), f) != before.end(); });
    return now;
  };
  const std::vector<std::string> planted = hiddenFilesIn(folder.path);
  const FileCalls calls = systemFileCalls();
  FileWriter live(calls);
  live.start(at("live.txt"), "live.txt", kOutput);
  live.write("under way");
  ASSERT_EQ(added(planted).size(), 1u);
  const std::string liveFile = fs::path(added(planted).front()).filename();
  kept.push_back({"a live writer's file", liveFile.c_str()});
  const std::vector<std::string> beforeDead = hiddenFilesIn(folder.path);
  leaveWritersFile(folder.path);
  const std::vector<std::string> dead = added(beforeDead);
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(modeOf(dead.front()), 01600u) << "the writer's mark";

  writeWholeFile(at("out.txt"), "out.txt", "new", kOutput);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dead.front()))) << "a dead writer's file goes";
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.what);
    EXPECT_TRUE(fs::exists(fs::symlink_status(at(k.name))));
  }
  EXPECT_EQ(readFileBytes(at(".racetime-users000.tmp")), "the user's");
  EXPECT_EQ(readFileBytes(at("linked")), "led to");
  live.complete();
  EXPECT_EQ(readFileBytes(at("live.txt")), "under way");
  EXPECT_EQ(modeOf(at("live.txt")), 0644u & ~currentUmask()) << "no mark left on a finished file";
}

// A name of the hidden files' pattern is no file to write: a later writer's
// sweep could take it for a leftover. Refused, directly or through a link.
TEST(FileWriter, RefusesANameOfTheHiddenFilesPattern) {
  TestFolder folder;
  fs::create_symlink(".racetime-aaaaaaaa.tmp", folder.path / "link.txt");
  for (const fs::path& path : {folder.path / ".racetime-aaaaaaaa.tmp", folder.path / "link.txt"}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(reasonOfWriting(path, "new", kOutput), kHiddenNameRefusal);
    EXPECT_EQ(reasonOfWriting(path, "new", kCarFileWrite), kHiddenNameRefusal);
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"link.txt"});
  EXPECT_TRUE(namesHiddenFile(folder.path / "link.txt"));
  EXPECT_FALSE(namesHiddenFile(folder.path / "out.txt"));
}

// The folder of a write under way renamed meanwhile: the writer removes its
// hidden file from the folder it made it in, wherever that is now.
TEST(FileWriter, AHiddenFileGoesWithItsWriterWhenItsFolderWasRenamed) {
  for (const bool completes : {false, true}) {
    SCOPED_TRACE(completes ? "completed" : "given up");
    TestFolder folder;
    fs::create_directory(folder.path / "shots");
    const FileCalls calls = systemFileCalls();
    FileWriter writer(calls);
    writer.start(folder.path / "shots" / "out.txt", "out.txt", kOutput);
    writer.write("bytes");
    fs::rename(folder.path / "shots", folder.path / "moved");
    ASSERT_EQ(hiddenFilesIn(folder.path / "moved").size(), 1u);
    if (completes) {
      EXPECT_THROW(writer.complete(), RuntimeError) << "the path named is gone";
    } else {
      writer.abandon();
    }
    EXPECT_EQ(hiddenFilesIn(folder.path / "moved"), std::vector<std::string>{});
  }
}

// The same with real processes: a writer in another process keeps its hidden
// file while it runs; killed without a chance to clean up, its file goes at
// the next write.
TEST(FileWriter, AWriterInAnotherProcessKeepsItsFileUntilItIsKilled) {
  TestFolder folder;
  const fs::path target = folder.path / "CARS.REF";
  writeFileBytes(target, "old");
  int started[2], release[2];
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const FileCalls calls = systemFileCalls();
    FileWriter writer(calls);
    writer.start(target, "CARS.REF", kCarFileWrite);
    writer.write(std::string(100000, 'x'));
    char byte = 1;
    (void)!::write(started[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(9);  // as killed: nothing is cleaned up
  }
  char byte = 0;
  ASSERT_EQ(::read(started[0], &byte, 1), 1);
  ASSERT_EQ(hiddenFilesIn(folder.path).size(), 1u);
  writeWholeFile(folder.path / "OTHER.REF", "OTHER.REF", "other", kCarFileWrite);
  EXPECT_EQ(hiddenFilesIn(folder.path).size(), 1u) << "its writer still runs";
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(hiddenFilesIn(folder.path).size(), 1u) << "left behind by the killed writer";
  writeWholeFile(folder.path / "OTHER.REF", "OTHER.REF", "other", kCarFileWrite);
  EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
  EXPECT_EQ(readFileBytes(target), "old");
  for (const int descriptor : {started[0], started[1], release[0], release[1]}) ::close(descriptor);
}

// A signal to end arrives during the write at piece `step`: a car file's write
// is cut short and the old file stays; an output is finished. In a process of
// its own, as catching signals is the whole process's.
TEST(FileWriter, ASignalToEndCutsACarFileShortAndLetsAnOutputFinish) {
  const std::string before = "old bytes";
  const std::string after(3 * 1024 * 1024 + 5, 'n');  // four pieces
  struct Case {
    const char* what;
    WriteOptions options;
    int signal;
    int step;  // the write during which the signal comes; 0: before the start
    bool finished;
  };
  const Case cases[] = {
      {"a car file, SIGTERM before the start", kCarFileWrite, SIGTERM, 0, false},
      {"a car file, SIGTERM in the first piece", kCarFileWrite, SIGTERM, 1, false},
      {"a car file, SIGINT in the third piece", kCarFileWrite, SIGINT, 3, false},
      {"a car file, SIGHUP in the last piece", kCarFileWrite, SIGHUP, 4, false},
      {"an output, SIGTERM before the start", kOutput, SIGTERM, 0, true},
      {"an output, SIGINT in the second piece", kOutput, SIGINT, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const fs::path path = folder.path / "CARS.REF";
    writeFileBytes(path, before);
    const int status = exitStatusInChild([&] {
      const EndSignalsCaught caught;
      if (c.step == 0) ::raise(c.signal);
      FileCalls calls = systemFileCalls();
      const auto real = calls.writeAt;
      calls.writeAt = [&, count = 0](int fd, const void* bytes, std::size_t size, std::int64_t at) mutable {
        if (++count == c.step) ::raise(c.signal);
        return real(fd, bytes, size, at);
      };
      try {
        writeWholeFile(path, "CARS.REF", after, c.options, calls);
      } catch (const QuitRequest& quit) {
        return quit.exitStatus;
      }
      return endSignal() == c.signal ? 0 : 2;
    });
    EXPECT_EQ(status, c.finished ? 0 : 128 + c.signal);
    EXPECT_EQ(readFileBytes(path), c.finished ? after : before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
}

}  // namespace
}  // namespace racetime
