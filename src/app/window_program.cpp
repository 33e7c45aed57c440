/*
 * Decides from the raw arguments whether a run needs the window, and if so replaces this process
 * with the window program, which gets the same arguments and parses them itself.
 */
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>

#include "app/command_line.h"

namespace racetime {

namespace {

constexpr const char* kWindowProgram = "racetime-window";

}  // namespace

bool runsWithoutWindow(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--version") return true;
  }
  return false;
}

int runWindowProgram(char** argv) {
  // Found from this program's own file, never from the environment.
  std::error_code failure;
  // On Linux this link leads to the running program's file, so the search does not depend on the
  // current folder or PATH.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    std::cerr << "racetime: cannot find the window program: " << failure.message() << "\n";
    return kExitBadCommandLine;
  }
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / kWindowProgram, folder / RACETIME_WINDOW_FOLDER / kWindowProgram}) {
    ::execv(candidate.c_str(), argv);
    // execv returns only when it fails. A missing file lets the loop try the next place; another
    // failure, such as a file that may not be run, is reported at once.
    if (errno != ENOENT) {
      std::cerr << "racetime: " << candidate.string() << ": " << std::strerror(errno) << "\n";
      return kExitBadCommandLine;
    }
  }
  std::cerr << "racetime: the window program " << kWindowProgram << " is missing (looked beside " << self.string()
            << " and in " << (folder / RACETIME_WINDOW_FOLDER).lexically_normal().string()
            << "); racetime --headless runs without it\n";
  return kExitBadCommandLine;
}

}  // namespace racetime
