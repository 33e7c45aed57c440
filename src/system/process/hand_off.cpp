/*
 * Asks /proc for the running program's file and hands the run over by execv, within the same
 * process.
 */
#include "system/process/hand_off.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace racetime {

std::filesystem::path runningProgramFile(std::string& error) {
  std::error_code failure;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) error = failure.message();
  return self;
}

std::string programFileName(std::string_view name) { return std::string(name); }

int handOffTo(const std::filesystem::path& program, char** argv) {
  ::execv(program.c_str(), argv);
  // Reached only when execv failed, as a successful one does not return.
  return errno;
}

}  // namespace racetime
