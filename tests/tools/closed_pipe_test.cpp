// Outputs into a pipe whose reader has gone (`| head`, a FIFO's reader that
// left): a lost output, never the end of the program. racetime goes on, its
// race's result is written, and it ends with status 4 after one message; the
// editor's data into a closed pipe ends it quietly with status 1, as
// command-line filters end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/car_record.h"
#include "model/sample_cars.h"
#include "support/child_process.h"
#include "support/test_folder.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Cars 1 and 2 race to a result, then the exit.
const std::vector<std::string> kRace = {"--headless", "--keys", "S1{Enter}S2{Enter}xx{at 40}xE"};

std::vector<std::string> race(std::vector<std::string> outputs) {
  std::vector<std::string> args = kRace;
  args.insert(args.end(), outputs.begin(), outputs.end());
  return args;
}

// The sample cars with the race's result: car 1 wins against car 2.
std::string raceRecorded() {
  std::string bytes = sampleCarFileBytes();
  CarRecord car1 = decodeCarRecord(std::string_view(bytes).substr(0, 116));
  CarRecord car2 = decodeCarRecord(std::string_view(bytes).substr(116, 116));
  car1.won += 1;
  car2.lost += 1;
  bytes.replace(0, 116, encodeCarRecord(car1));
  bytes.replace(116, 116, encodeCarRecord(car2));
  return bytes;
}

enum class Reader {
  goneAtStart,          // standard output a pipe whose reading end is closed before the start
  goneAfterFirstBytes,  // the FIFO "out" in the folder, whose reader leaves after its first bytes
};

struct Case {
  const char* what;
  const char* binary;
  std::vector<std::string> args;
  Reader reader;
  int status;
  std::string err;  // all of standard error
  bool raced;       // the race's result is in the car file
};

const Case kCases[] = {
    {"racetime --record /dev/stdout", RACETIME_BINARY, race({"--record", "/dev/stdout"}), Reader::goneAtStart, 4,
     "racetime: the recording stopped: /dev/stdout: broken pipe\n", true},
    {"racetime --record into a FIFO", RACETIME_BINARY, race({"--record", "out"}), Reader::goneAfterFirstBytes, 4,
     "racetime: the recording stopped: out: broken pipe\n", true},
    {"racetime --tone-log /dev/stdout", RACETIME_BINARY, race({"--tone-log", "/dev/stdout"}), Reader::goneAtStart, 4,
     "racetime: --tone-log: /dev/stdout: broken pipe; the run goes on without it\n", true},
    {"racetime --tone-log and --record both", RACETIME_BINARY,
     race({"--tone-log", "/dev/stdout", "--record", "/dev/stdout"}), Reader::goneAtStart, 4,
     "racetime: the recording stopped: /dev/stdout: broken pipe\n"
     "racetime: --tone-log: /dev/stdout: broken pipe; the run goes on without it\n",
     true},
    {"racetime-cars export", RACETIME_CARS_BINARY, {"export"}, Reader::goneAtStart, 1, "", false},
    {"racetime-cars export /dev/stdout",
     RACETIME_CARS_BINARY,
     {"export", "/dev/stdout"},
     Reader::goneAtStart,
     1,
     "",
     false},
    {"racetime-cars export -", RACETIME_CARS_BINARY, {"export", "-"}, Reader::goneAtStart, 1, "", false},
    {"racetime-cars list", RACETIME_CARS_BINARY, {"list"}, Reader::goneAtStart, 1, "", false},
    {"racetime-cars list --json", RACETIME_CARS_BINARY, {"list", "--json"}, Reader::goneAtStart, 1, "", false},
    {"racetime-cars show", RACETIME_CARS_BINARY, {"show", "1"}, Reader::goneAtStart, 1, "", false},
};

// Reads the FIFO's first bytes, then closes it: the reader has gone.
void readFirstBytesAndLeave(const fs::path& fifo) {
  const int reader = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char first[16];
  EXPECT_GT(::read(reader, first, sizeof first), 0);
  ::close(reader);
}

TEST(PipesClosedEarly, AreALostOutputAndTheRaceIsStillRecorded) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const TestFolder streams;
    writeFileBytes(folder.path / "CARS.REF", sampleCarFileBytes());
    ChildOptions options;
    options.binary = c.binary;
    options.args = c.args;
    options.folder = folder.path;
    options.streams[2].path = streams.path / "err";
    options.watchdogSeconds = 60;
    int pipeEnds[2] = {-1, -1};
    if (c.reader == Reader::goneAtStart) {
      ASSERT_EQ(::pipe(pipeEnds), 0);
      ::close(pipeEnds[0]);
      options.streams[1] = {ChildStream::descriptor, {}, pipeEnds[1]};
    } else {
      ASSERT_EQ(::mkfifo((folder.path / "out").c_str(), 0600), 0);
    }
    ChildProcess child(options);
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    if (c.reader == Reader::goneAfterFirstBytes) readFirstBytesAndLeave(folder.path / "out");
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.signal, 0) << "ended by a signal";
    EXPECT_EQ(end.exitStatus, c.status);
    EXPECT_EQ(readFileBytes(streams.path / "err"), c.err);
    EXPECT_EQ(readFileBytes(folder.path / "CARS.REF"), c.raced ? raceRecorded() : sampleCarFileBytes());
    EXPECT_EQ(hiddenFilesIn(folder.path), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace racetime
