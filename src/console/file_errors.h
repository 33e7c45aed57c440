#pragma once
// How the operating system's file errors become the program's error numbers.

namespace racetime {

// The error number for an errno value of a failed file operation:
// no access 75, no such path 76, read-only file system 70, too many open
// files 67, no such device 71, device failure (EIO, and a full disk or quota,
// which have no number of their own) 57.
int fileErrorNumber(int errnoValue);

// Throws the RuntimeError for an errno value.
[[noreturn]] void throwFileError(int errnoValue);

}  // namespace racetime
