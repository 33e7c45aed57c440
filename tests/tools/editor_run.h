#pragma once
// Runs a built program (the car editor, or racetime itself) in a folder, as a
// user would from a shell, and keeps what it wrote to standard output and
// standard error and its exit status.

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/sanitized_build.h"
#include "support/test_folder.h"

namespace racetime {

struct EditorRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Bounds a run may be given: the most memory it may take for its data (as
// RLIMIT_DATA counts it: the heap and private mappings), and a watchdog that
// ends a run that hangs (0: none).
struct RunLimits {
  rlim_t dataBytes = RLIM_INFINITY;
  unsigned watchdogSeconds = 0;
};

inline EditorRun runProgram(const std::string& binary, const std::filesystem::path& folder,
                            const std::vector<std::string>& args, const RunLimits& limits = {}) {
  const TestFolder streams;
  ChildOptions options;
  options.binary = binary;
  options.args = args;
  options.folder = folder;
  options.streams[1].path = streams.path / "out";
  options.streams[2].path = streams.path / "err";
  options.dataBytes = limits.dataBytes;
  options.watchdogSeconds = limits.watchdogSeconds;
  ChildProcess child(options);
  EditorRun run;
  run.status = child.wait().exitStatus;
  run.out = readFileBytes(streams.path / "out");
  run.err = readFileBytes(streams.path / "err");
  return run;
}

inline EditorRun runEditor(const std::filesystem::path& folder, const std::vector<std::string>& args,
                           const RunLimits& limits = {}) {
  return runProgram(RACETIME_CARS_BINARY, folder, args, limits);
}

}  // namespace racetime
