#pragma once
// Runs a built program (the car editor, or racetime itself) in a folder, as a
// user would from a shell, and keeps what it wrote to standard output and
// standard error and its exit status.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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
  const std::filesystem::path outPath = streams.path / "out";
  const std::filesystem::path errPath = streams.path / "err";
  std::vector<std::string> words = {binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(none, 0) < 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(126);
    const rlimit data{limits.dataBytes, limits.dataBytes};
    if (limits.dataBytes != RLIM_INFINITY && ::setrlimit(RLIMIT_DATA, &data) != 0) ::_exit(126);
    if (limits.watchdogSeconds) ::alarm(limits.watchdogSeconds);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  EditorRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = readFileBytes(outPath);
  run.err = readFileBytes(errPath);
  return run;
}

inline EditorRun runEditor(const std::filesystem::path& folder, const std::vector<std::string>& args,
                           const RunLimits& limits = {}) {
  return runProgram(RACETIME_CARS_BINARY, folder, args, limits);
}

}  // namespace racetime
