#pragma once
// What the Windows side of the system layer shares (built for Windows only):
// text between UTF-8 and the system's wide calls, the system's errors as the
// errno values the rest of the program reads, handles behind the C library's
// file numbers, and the event a signal to end sets.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace racetime {

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

// The errno value for an error of the system (GetLastError()): a file open
// in another program, which keeps others from replacing it, is EBUSY.
int errnoOfSystemError(DWORD error);

// Sets errno from GetLastError() and returns -1.
int failedWithLastError();

// The handle behind a file number of the C library (INVALID_HANDLE_VALUE
// for none).
HANDLE handleOf(int descriptor);

// A file number of the C library over `handle`, in binary mode; -1 with
// errno set (and the handle closed) when none can be had.
int descriptorOver(HANDLE handle);

// Opens `path` with `access`, letting other programs read, write, rename and
// remove it meanwhile (as POSIX systems do); `disposition` as CreateFileW's.
HANDLE openShared(const std::filesystem::path& path, DWORD access, DWORD disposition, DWORD flags = 0);

// Set once a signal to end has come (system/process/end_signals.h), for
// waits that must end with it. Never closed.
HANDLE endEvent();

}  // namespace racetime
