// An import reads its CSV as the bytes come, from standard input, a pipe or
// a FIFO, and changes the car file only once the whole input has been read
// and checked: a pipe cut short imports nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "model/sample_cars.h"
#include "support/child_process.h"
#include "support/held_lock.h"
#include "support/test_folder.h"
#include "tools/editor_run.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;

// Writes all of `bytes` to `descriptor`, however the reader takes them.
void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    ASSERT_GT(put, 0);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

struct Pipe {
  Pipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  void closeEnd(int end) {
    if (ends[end] >= 0) ::close(ends[end]);
    ends[end] = -1;
  }
  int ends[2] = {-1, -1};
};

class ImportInput : public ::testing::Test {
 protected:
  // The sample cars' CSV, and a car file holding the sample cars twice over
  // to add them to.
  void SetUp() override {
    writeFileBytes(source.path / "CARS.REF", sampleCarFileBytes());
    csv = runEditor(source.path, {"export"}).out;
    ASSERT_FALSE(csv.empty());
    before = sampleCarFileBytes() + sampleCarFileBytes();
    writeFileBytes(carFile(), before);
  }
  fs::path carFile() const { return folder.path / "CARS.REF"; }

  // An import of standard input, given the read end of `pipe`.
  ChildOptions importing(Pipe& pipe, std::vector<std::string> args = {"import", "-"}) const {
    ChildOptions options;
    options.binary = RACETIME_CARS_BINARY;
    options.args = std::move(args);
    options.folder = folder.path;
    options.streams[0] = {ChildStream::descriptor, {}, pipe.ends[0]};
    options.streams[1].path = streams.path / "out";
    options.streams[2].path = streams.path / "err";
    options.watchdogSeconds = 60;
    return options;
  }
  std::string errors() const { return readFileBytes(streams.path / "err"); }

  TestFolder source, folder, streams;
  std::string csv, before;
};

TEST_F(ImportInput, AnExportPipedIntoAnImportGivesTheSameCars) {
  writeFileBytes(carFile(), "");
  Pipe pipe;
  ChildProcess child(importing(pipe, {"import", "/dev/stdin", "--replace"}));
  pipe.closeEnd(0);
  writeAll(pipe.ends[1], csv);
  pipe.closeEnd(1);
  EXPECT_EQ(child.wait().exitStatus, 0) << errors();
  EXPECT_EQ(readFileBytes(carFile()), sampleCarFileBytes());
  EXPECT_EQ(errors(), "racetime-cars: CARS.REF now holds the 26 cars of /dev/stdin\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// While the input is still coming the import holds no lock on the car file
// and has not changed it: another program may write a race's result then.
TEST_F(ImportInput, TheCarFileIsNeitherLockedNorChangedUntilTheInputEnds) {
  // More rows than a pipe holds: once the test's write returns, the import
  // is reading them.
  std::string rows = csv.substr(0, csv.find('\n') + 1);
  const std::string cars = csv.substr(rows.size());
  while (rows.size() < 4 * 65536) rows += cars;
  Pipe pipe;
  ChildProcess child(importing(pipe));
  pipe.closeEnd(0);
  writeAll(pipe.ends[1], rows);
  {
    const HeldLock lock(carFile());  // throws were the lock taken
    EXPECT_EQ(readFileBytes(carFile()), before);
  }
  writeAll(pipe.ends[1], cars);
  pipe.closeEnd(1);
  EXPECT_EQ(child.wait().exitStatus, 0) << errors();
  const std::size_t added = (rows.size() - csv.find('\n') - 1 + cars.size()) / cars.size() * 26;
  EXPECT_EQ(readFileBytes(carFile()).size(), before.size() + added * 116);
  EXPECT_EQ(errors(), "racetime-cars: added " + std::to_string(added) + " cars as records 53 to " +
                          std::to_string(52 + added) + "\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

// A pipe whose writer stopped part way ends inside a row: nothing imported,
// and said.
TEST_F(ImportInput, APipeCutShortImportsNothingAndSaysSo) {
  const std::size_t lastRow = csv.rfind('\n', csv.size() - 2) + 1;
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"in the last cell of the last row", csv.substr(0, csv.size() - 2),
       "racetime-cars: standard input: line 27: the input ends inside this row, before its line end: it was cut "
       "short; nothing imported\n"},
      {"in the name of the last row", csv.substr(0, lastRow + 4), "line 27: the input ends inside this row"},
      {"in a quoted cell", csv.substr(0, lastRow) + "\"Delta,", "line 27: a quoted cell is never closed"},
      {"in the header", csv.substr(0, 20), "line 1: the input ends inside this row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe pipe;
    ChildProcess child(importing(pipe));
    pipe.closeEnd(0);
    writeAll(pipe.ends[1], c.bytes);
    pipe.closeEnd(1);
    EXPECT_EQ(child.wait().exitStatus, 1);
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    EXPECT_EQ(readFileBytes(carFile()), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
  }
}

// A file's end is its own: its last row needs no line end.
TEST_F(ImportInput, AFileMayEndWithoutALineEnd) {
  writeFileBytes(folder.path / "cars.csv", csv.substr(0, csv.size() - 1));
  const EditorRun imported = runEditor(folder.path, {"import", "cars.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(readFileBytes(carFile()), before + sampleCarFileBytes());
}

TEST_F(ImportInput, AFifoIsReadAsItsWriterWritesIt) {
  ASSERT_EQ(::mkfifo((source.path / "cars.fifo").c_str(), 0600), 0);
  Pipe unused;
  ChildOptions options = importing(unused, {"import", (source.path / "cars.fifo").string()});
  options.streams[0] = {};
  ChildProcess child(options);
  const int fifo = ::open((source.path / "cars.fifo").c_str(), O_WRONLY | O_CLOEXEC);  // waits for the import
  ASSERT_GE(fifo, 0);
  writeAll(fifo, csv);
  ::close(fifo);
  EXPECT_EQ(child.wait().exitStatus, 0) << errors();
  EXPECT_EQ(readFileBytes(carFile()), before + sampleCarFileBytes());
}

// A signal while the input is read ends the import at once: nothing was
// written, nothing is left beside the car file.
TEST_F(ImportInput, ASignalWhileTheInputIsReadEndsItWithNothingLeft) {
  Pipe pipe;
  ChildProcess child(importing(pipe));
  pipe.closeEnd(0);
  std::string rows = csv;
  while (rows.size() < 4 * 65536) rows += csv.substr(csv.find('\n') + 1);
  writeAll(pipe.ends[1], rows);  // returns once the import reads
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait().signal, SIGTERM);
  EXPECT_EQ(readFileBytes(carFile()), before);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"CARS.REF"});
}

}  // namespace
}  // namespace racetime
