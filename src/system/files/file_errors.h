#pragma once
// How the operating system's file errors become the program's error numbers.

#include <string>

#include "system/runtime_error.h"

namespace racetime {

// The error number for an errno value of a failed file operation:
// no access 75, no such path 76, read-only file system 70, too many open
// files 67, no such device 71, device failure (EIO, and a full disk or quota,
// which have no number of their own) 57.
int fileErrorNumber(int errnoValue);

// The system's reason for an errno value, as a phrase: "permission denied".
std::string systemReason(int errnoValue);

// Throws the RuntimeError for an errno value of an operation on `fileName`.
[[noreturn]] void throwFileError(int errnoValue, const std::string& fileName);

// Throws the RuntimeError `errorNumber` for a file the program itself
// refuses, with the reason in plain words ("read-only file").
[[noreturn]] void throwFileRefusal(int errorNumber, const std::string& fileName, const std::string& reason);

// The line in plain words that follows the report of a file error, without
// "racetime: "; empty for an error that is no file error. Control characters
// in the name show as "?".
std::string plainWords(const RuntimeError& error);

}  // namespace racetime
