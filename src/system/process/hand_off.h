#pragma once
// One program handing its run to another one beside it: racetime to
// racetime-window.

#include <filesystem>
#include <string>
#include <string_view>

namespace racetime {

// The file of the running program, from the system (never from the
// environment); empty with `error` set when the system cannot say.
std::filesystem::path runningProgramFile(std::string& error);

// The file name of the program `name` on this system: "racetime-window",
// "racetime-window.exe" on Windows.
std::string programFileName(std::string_view name);

// Runs `program` in this one's place with the arguments `argv` (argv[0] as
// given, ended by a null): on POSIX systems this process becomes it; on
// Windows it starts in this console with these standard streams, and this
// process waits for it (letting it alone have the console's Ctrl+C) and ends
// with its status. Returns only when it could not be started: the errno of
// the failure, ENOENT when there is no such file.
int handOffTo(const std::filesystem::path& program, char** argv);

}  // namespace racetime
