#pragma once
// Open files as the system's numbers: opened, described and closed the same
// way on every system (on Windows a number of the C library over a handle
// that other programs may read, write, rename and remove while it is open,
// as on POSIX systems).

#include <cstdint>
#include <filesystem>

namespace racetime {

enum class OpenFor {
  reading,       // never blocks (a FIFO of that name) nor takes a terminal
  readingToEnd,  // waits, on a FIFO, for a writer to read from
  readingAndWriting,
  creating,  // reading and writing, made (permissions 0666 less the umask) when missing
};

// The open file, or -1 with errno set.
int openFile(const std::filesystem::path& path, OpenFor purpose);

// Closes an open file; 0, or -1 with errno set.
int closeDescriptor(int descriptor);

// A second number for the open file `descriptor` (3 or more, closed in
// programs this one starts): the number, or -1 with errno set.
int duplicateDescriptor(int descriptor);

struct FileDescription {
  bool regular = false;
  bool folder = false;
  // Some write permission (POSIX), no read-only attribute (Windows).
  bool writable = false;
  std::int64_t size = 0;
};

// What the open file is; false with errno set when the system cannot say.
bool describeFile(int descriptor, FileDescription& description);

// A file of no name in `folder`, open for reading and writing, gone when it
// is closed (or the program ends); -1 with errno set when none can be made.
// Where the file system has no such files, a named one is made and its name
// removed at once (on Windows a hidden one, removed when closed).
int openUnnamedFile(const std::filesystem::path& folder);

// Reads what is there, up to `count` bytes, from where the file stands (a
// pipe or a terminal as well as a file): the count, 0 at the end, -1 with
// errno set.
long readSome(int descriptor, void* bytes, std::size_t count);

}  // namespace racetime
