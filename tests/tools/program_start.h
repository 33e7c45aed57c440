#pragma once
// A built program started in a folder and left running, for tests of programs
// that use one car file at the same time: its standard error comes through a
// pipe, so a test can wait for a line it says; a run that stops itself (a key
// script's {stop}) can be waited for, and continued.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/editor_run.h"

namespace racetime {

struct StartedProgram {
  pid_t pid = -1;
  int errorPipe = -1;  // the read end of its standard error
  std::string err;     // what has been read from it so far
};

// Starts `binary` with `args` in `folder`, standard input from /dev/null,
// standard output thrown away. With `user`, the program runs as that user
// (and group), as the superuser may make it.
inline StartedProgram startProgram(const std::string& binary, const std::filesystem::path& folder,
                                   const std::vector<std::string>& args, std::optional<uid_t> user = std::nullopt) {
  std::vector<std::string> words = {binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const int none = ::open("/dev/null", O_RDWR);
    if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(none, 1) < 0 || ::dup2(pipeEnds[1], 2) < 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(126);
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(125);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  return StartedProgram{child, pipeEnds[0], {}};
}

// Reads standard error until it holds `text` (true) or the program closes it
// (false): a blocking read, no polling. An empty `text` reads to the end.
inline bool readErrorUntil(StartedProgram& program, const std::string& text) {
  char chunk[4096];
  while (text.empty() || program.err.find(text) == std::string::npos) {
    const ssize_t got = ::read(program.errorPipe, chunk, sizeof chunk);
    if (got <= 0) return text.empty();
    program.err.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Waits until the program has stopped itself; false when it ended instead.
inline bool waitUntilStopped(const StartedProgram& program) {
  int status = 0;
  return ::waitpid(program.pid, &status, WUNTRACED) == program.pid && WIFSTOPPED(status);
}

inline void resume(const StartedProgram& program) { ::kill(program.pid, SIGCONT); }

// Waits for the program's end (it must not stop itself again): its exit
// status (-1 when it did not exit by itself) and all it wrote to standard
// error.
inline EditorRun finishProgram(StartedProgram& program) {
  readErrorUntil(program, "");
  ::close(program.errorPipe);
  EditorRun run;
  int status = 0;
  if (::waitpid(program.pid, &status, 0) == program.pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.err = program.err;
  return run;
}

}  // namespace racetime
