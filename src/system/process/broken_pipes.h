#pragma once
// A pipe whose reader has gone (`racetime ... --record /dev/stdout | head`):
// a failed output like any other, not the end of the program. Without this
// the system ends a process by SIGPIPE at its first write into such a pipe,
// in the middle of a race, with nothing said and the result never written.

namespace racetime {

// Called first thing by each program's main: SIGPIPE is ignored for the whole
// process and its threads (the window's recording thread too), so a write
// into a pipe whose reader has gone fails with EPIPE, which the writer of
// that output reports. Never blocks.
void ignoreBrokenPipes();

// Whether `descriptor` is a pipe or a socket whose reading end is closed: a
// write there could never succeed. Never blocks.
bool readerGone(int descriptor);

}  // namespace racetime
