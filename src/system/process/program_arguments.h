#pragma once
// The program's command line as UTF-8 text, and its standard streams as
// bytes, on every system.

#include <string>
#include <vector>

namespace racetime {

// Made first thing by each program's main, from main's own arguments, and
// kept for as long as main runs. On POSIX systems the arguments are main's
// as they are. On Windows they are the command line's wide text in UTF-8
// (main's own are in the code page of the day), the console shows UTF-8,
// and standard input, output and error are in binary mode, so that the
// bytes written are the bytes that arrive, as on Linux.
class ProgramArguments {
 public:
  ProgramArguments(int argc, char** argv);
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  int count() const { return count_; }
  char** values() const { return values_; }

 private:
  int count_;
  char** values_;
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace racetime
