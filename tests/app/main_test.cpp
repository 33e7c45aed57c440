// racetime itself, run as a user runs it: its outputs through /dev/stdout and
// the like, closed standard descriptors, and the signals that end a headless
// run at random moments (a recording under way, the car file's write-back).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/car_record.h"
#include "model/sample_cars.h"
#include "support/child_process.h"
#include "support/folder_events.h"
#include "support/gif_decode.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// A race of cars 1 and 2 to its result, then the exit: the car file is
// written back once.
constexpr const char* kRaceKeys = "S1{Enter}S2{Enter}xx{at 40}xE";
constexpr unsigned kSeed = 20261220;

bool isGif(const fs::path& path) {
  DecodedGif gif;
  std::string error;
  return decodeGif(path, gif, error, false) && !gif.frames.empty();
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` in a shell in `folder`, racetime being $R, and then checks
// that /dev/stdout and /dev/stderr are still the system's links: the status
// is the command's, or 99 when a link was replaced. As root, with a /dev of
// its own, where a wrong rename could harm nothing else.
int runShell(const fs::path& folder, const std::string& command) {
  ChildOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", "R=" + shellQuoted(RACETIME_BINARY) + "; " + command +
                            "; status=$?; test -L /dev/stdout && test -L /dev/stderr || exit 99; exit $status"};
  options.folder = folder;
  options.ownDev = ::geteuid() == 0;
  ChildProcess child(options);
  return child.wait().exitStatus;
}

// The outputs a user points at a terminal or a redirect: written through the
// descriptor, into what the shell opened, and nothing is renamed over.
TEST(Racetime, OutputsNamingADescriptorGoWhereItLeads) {
  if (::geteuid() == 0 && !ownDevWorks()) GTEST_SKIP() << "as root, only with a /dev of its own";
  struct Case {
    const char* what;
    std::string command;
    const char* result;
    bool gif;  // the result is a recording, else a tone log
  } cases[] = {
      {"a recording to /dev/stdout", "$R --headless --keys TE --record /dev/stdout > out", "out", true},
      {"a recording to /dev/fd/1", "$R --headless --keys TE --record /dev/fd/1 > out", "out", true},
      {"a recording to /proc/self/fd/1", "$R --headless --keys TE --record /proc/self/fd/1 > out", "out", true},
      {"a recording to /dev/stdout through a pipe", "$R --headless --keys TE --record /dev/stdout | cat > out", "out",
       true},
      {"a recording through a link to /dev/stdout",
       "ln -s /dev/stdout link.gif && $R --headless --keys TE --record link.gif > out", "out", true},
      {"a tone log to /dev/stderr", "$R --headless --keys TE --tone-log /dev/stderr 2> out", "out", false},
      {"a tone log to /dev/stdout, appended",
       "echo first > out && $R --headless --keys TE --tone-log /dev/stdout >> out", "out", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    EXPECT_EQ(runShell(folder.path, c.command), 0);
    if (c.gif) {
      EXPECT_TRUE(isGif(folder.path / c.result));
    } else {
      const std::string log = readFileBytes(folder.path / c.result);
      EXPECT_NE(log.find("20 1990 10\n"), std::string::npos) << log;
      if (c.command.find(">>") != std::string::npos) {
        EXPECT_TRUE(log.starts_with("first\n")) << log;
      }
    }
    EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
  }
}

// Run as root, the system's /dev/stdout (a link to /proc/self/fd/1, in a
// folder root may write) must never be renamed over.
TEST(Racetime, AsRootARecordingToDevStdoutLeavesItALink) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root could replace /dev/stdout";
  if (!ownDevWorks()) GTEST_SKIP() << "no mount namespace for a /dev of its own";
  TestFolder folder;
  EXPECT_EQ(runShell(folder.path, "$R --headless --keys TE --record /dev/stdout > out.gif && ls -l /dev > dev.txt"), 0)
      << readFileBytes(folder.path / "dev.txt");
  EXPECT_TRUE(isGif(folder.path / "out.gif"));
}

// A name as long as a file's name may be still has room for its hidden file.
TEST(Racetime, OutputsMayHaveTheLongestNames) {
  TestFolder folder;
  const std::string name(250, 'r');
  ChildOptions options;
  options.binary = RACETIME_BINARY;
  options.args = {"--headless", "--keys", "TE", "--record", name + ".gif", "--tone-log", name};
  options.folder = folder.path;
  ChildProcess child(options);
  EXPECT_EQ(child.wait().exitStatus, 0);
  EXPECT_TRUE(isGif(folder.path / (name + ".gif")));
  EXPECT_NE(readFileBytes(folder.path / name).find("20 1990 10\n"), std::string::npos);
}

// Where writes cost no flush to a disk, when there is such a place.
fs::path quickFolder();

// A run of more than 999 idle points: its shots take a fourth digit at the
// 1000th, the earlier ones renamed, so that the names sort in the order the
// shots were taken; a shorter run keeps three digits.
TEST(Racetime, ShotsPast999AreNamedInFourDigitsAndSortInOrder) {
  TestFolder folder(quickFolder());
  ChildOptions options;
  options.binary = RACETIME_BINARY;
  options.args = {"--headless", "--keys", std::string(1000, 'x') + "E", "--shots", "shots"};
  options.folder = folder.path;
  ChildProcess child(options);
  ASSERT_EQ(child.wait().exitStatus, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path / "shots")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u * 1001 + 2);
  EXPECT_EQ(names[0], "0001.png");
  EXPECT_EQ(names[2 * 998], "0999.png");
  EXPECT_EQ(names[2 * 999], "1000.png");
  EXPECT_EQ(names[2 * 1000 + 1], "1001.txt");
  EXPECT_EQ(names.back(), "final.txt");
}

// Started with descriptors closed, racetime writes its messages to nothing,
// never into the car file that took the number.
TEST(Racetime, AClosedStandardDescriptorTakesNoFileOfTheRun) {
  const std::vector<int> cases[] = {{2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(closed.size());
    TestFolder folder;
    writeFileBytes(folder.path / "CARS.REF", sampleCarFileBytes());
    ChildOptions options;
    options.binary = RACETIME_BINARY;
    // At the list, with the car file open, the time limit passes: a message.
    options.args = {"--headless", "--keys", "{at 100}E", "--max-seconds", "5"};
    options.folder = folder.path;
    for (const int n : closed) options.streams[static_cast<std::size_t>(n)].kind = ChildStream::closed;
    ChildProcess child(options);
    EXPECT_EQ(child.wait().exitStatus, 3);
    EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), sampleCarFileBytes());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
}

// Waits for `count` events in the watched folder, or for the child's end, or
// for `last` to be put in place (after which no more come).
void waitForEvents(FolderEvents& events, const ChildProcess& child, int count, const std::string& last = "") {
  for (int seen = 0; seen < count; ++seen) {
    const std::optional<FolderEvent> event = events.next(child.endDescriptor());
    if (!event || ((event->mask & IN_MOVED_TO) && event->name == last)) return;
  }
}

// A run that records, shoots and ends in a named pipe as its final shot:
// the run cannot end before the test opens that pipe.
struct RecordedRun {
  explicit RecordedRun(const fs::path& base) : folder(base) {
    fs::create_directory(folder.path / "shots");
    EXPECT_EQ(::mkfifo((folder.path / "shots" / "final.png").c_str(), 0600), 0);
    options.binary = RACETIME_BINARY;
    options.args = {"--headless", "--keys", std::string("T") + kRaceKeys, "--record", "run.gif", "--record-scale", "2",
                    "--shots",    "shots"};
    options.folder = folder.path;
  }
  // Reads the final shot to its end, or until the run has ended without it.
  void readFinalShot(const ChildProcess& child) const {
    const int finalShot = ::open((folder.path / "shots" / "final.png").c_str(), O_RDONLY | O_NONBLOCK);
    bool begun = false;
    for (;;) {
      pollfd waits[2] = {{finalShot, POLLIN, 0}, {child.endDescriptor(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) continue;
      char bytes[4096];
      const ssize_t got = waits[0].revents ? ::read(finalShot, bytes, sizeof bytes) : 0;
      begun = begun || got > 0;
      if ((got == 0 && begun) || (!waits[0].revents && waits[1].revents)) break;
    }
    ::close(finalShot);
  }

  TestFolder folder;
  ChildOptions options;
};

// Where writes cost no flush to a disk, when there is such a place: the
// recording test's runs shoot at every key.
fs::path quickFolder() { return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path(); }

// A recording under way when the signal comes is finished: the GIF is whole,
// no hidden file is left, and the run ends by the signal. The moment is a
// random one of the recording's writes (the folder's events, counted in a
// run without a signal); the final shot keeps the run from ending before it.
TEST(RacetimeUnderSignals, ASignalFinishesAHeadlessRecording) {
  int writes = 0;
  {
    RecordedRun reference(quickFolder());
    FolderEvents events(reference.folder.path);
    ChildProcess child(reference.options);
    for (std::optional<FolderEvent> event; (event = events.next(child.endDescriptor())); ++writes)
      if ((event->mask & IN_MOVED_TO) && event->name == "run.gif") break;
    reference.readFinalShot(child);
    ASSERT_EQ(child.wait().exitStatus, 0);
  }
  ASSERT_GT(writes, 5);
  std::mt19937 random(kSeed);
  SCOPED_TRACE(kSeed);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(strsignal(signal));
      RecordedRun recorded(quickFolder());
      FolderEvents events(recorded.folder.path);
      ChildProcess child(recorded.options);
      waitForEvents(events, child, std::uniform_int_distribution<int>(1, writes)(random), "run.gif");
      child.signal(signal);
      recorded.readFinalShot(child);
      const ChildEnd end = child.wait();
      EXPECT_EQ(end.signal, signal);
      EXPECT_TRUE(isGif(recorded.folder.path / "run.gif"));
      EXPECT_EQ(hiddenFilesIn(recorded.folder.path), std::vector<std::string>{});
    }
  }
}

// The car file of the write-back runs: many cars, so that the write-back
// takes some time.
std::string bigCarFile() {
  std::string bytes;
  while (bytes.size() < 2000 * 116) bytes += sampleCarFileBytes();
  return bytes;
}

// racetime racing in `folder`, headless.
ChildOptions raceIn(const fs::path& folder) {
  ChildOptions options;
  options.binary = RACETIME_BINARY;
  options.args = {"--headless", "--keys", kRaceKeys};
  options.folder = folder;
  return options;
}

// The folder events of one undisturbed race, and the car file it leaves.
struct ReferenceRace {
  int events = 0;
  std::string after;
};

ReferenceRace referenceRace(const std::string& before) {
  TestFolder folder;
  writeFileBytes(folder.path / "CARS.REF", before);
  FolderEvents events(folder.path);
  ChildProcess child(raceIn(folder.path));
  ReferenceRace reference;
  while (events.next(child.endDescriptor())) ++reference.events;
  EXPECT_EQ(child.wait().exitStatus, 0);
  reference.after = readFileBytes(folder.path / "CARS.REF");
  return reference;
}

// SIGTERM or SIGINT at a random moment of the write-back: the car file holds
// its old bytes or its new ones, and no hidden file is left.
TEST(RacetimeUnderSignals, SignalsDuringTheWriteBackLeaveTheOldOrTheNewCarFile) {
  const std::string before = bigCarFile();
  const ReferenceRace reference = referenceRace(before);
  ASSERT_NE(reference.after, before);
  ASSERT_GE(reference.events, 3);  // made, written, put in place
  std::mt19937 random(kSeed);
  SCOPED_TRACE(kSeed);
  int old = 0, cut = 0;
  for (int run = 0; run < 100; ++run) {
    SCOPED_TRACE(run);
    const int signal = run % 2 ? SIGINT : SIGTERM;
    TestFolder folder;
    writeFileBytes(folder.path / "CARS.REF", before);
    FolderEvents events(folder.path);
    ChildProcess child(raceIn(folder.path));
    waitForEvents(events, child, std::uniform_int_distribution<int>(0, reference.events)(random));
    child.signal(signal);
    const ChildEnd end = child.wait();
    EXPECT_TRUE(end.signal == signal || end.exitStatus == 0) << end.exitStatus;
    const std::string now = readFileBytes(folder.path / "CARS.REF");
    EXPECT_TRUE(now == before || now == reference.after);
    old += now == before;
    cut += end.signal == signal;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
  EXPECT_GT(old, 0) << "some write-backs were cut short";
  EXPECT_GT(cut, 0) << "some runs ended by their signal";
}

// SIGKILL gives no chance to clean up: a hidden file may stay, and the next
// write of the car file removes it.
TEST(RacetimeUnderSignals, AHiddenFileLeftBySigkillGoesAtTheNextWriteBack) {
  const std::string before = bigCarFile();
  int leftBehind = 0;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    TestFolder folder;
    writeFileBytes(folder.path / "CARS.REF", before);
    {
      FolderEvents events(folder.path);
      ChildProcess child(raceIn(folder.path));
      waitForEvents(events, child, 1 + run % 2);  // the hidden file made, or its copy written
      child.signal(SIGKILL);
      child.wait();
    }
    leftBehind += !hiddenFilesIn(folder.path).empty();
    ChildProcess next(raceIn(folder.path));
    EXPECT_EQ(next.wait().exitStatus, 0);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
  EXPECT_GT(leftBehind, 0);
}

}  // namespace
}  // namespace racetime
