/*
 * Scans the raw arguments for a flag that needs no window, and otherwise tries to hand the process
 * to the window program. The candidates are built from this program's own folder and tried in
 * order; a successful hand-off does not come back, so whatever follows it is error reporting.
 */
#include "app/window_program.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "app/command_line.h"
#include "system/process/hand_off.h"

namespace racetime {

namespace {

constexpr const char* kWindowProgram = "racetime-window";

}  // namespace

bool runsWithoutWindow(int argc, const char* const* argv) {
  // Starts at 1 to skip the program name. Only whole arguments match, so "--headless=1" does not
  // count.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--version") return true;
  }
  return false;
}

int runWindowProgram(char** argv) {
  // Found from this program's own file, never from the environment.
  std::string failure;
  const std::filesystem::path self = runningProgramFile(failure);
  if (!failure.empty()) {
    std::cerr << "racetime: cannot find the window program: " << failure << "\n";
    return kExitBadCommandLine;
  }
  const std::filesystem::path folder = self.parent_path();
  const std::string program = programFileName(kWindowProgram);
  for (const std::filesystem::path& candidate : {folder / program, folder / RACETIME_WINDOW_FOLDER / program}) {
    const int error = handOffTo(candidate, argv);
    // Only a missing file moves on to the next candidate. Another error, such as EACCES, is
    // reported at once instead of being hidden by the second lookup.
    if (error != ENOENT) {
      std::cerr << "racetime: " << candidate.string() << ": " << std::strerror(error) << "\n";
      return kExitBadCommandLine;
    }
  }
  std::cerr << "racetime: the window program " << program << " is missing (looked beside " << self.string()
            << " and in " << (folder / RACETIME_WINDOW_FOLDER).lexically_normal().string()
            << "); racetime --headless runs without it\n";
  return kExitBadCommandLine;
}

}  // namespace racetime
