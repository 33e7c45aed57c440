// Broken pipes on Windows: no signal comes for a write to a pipe nobody
// reads (the write fails, as with SIGPIPE ignored), and a pipe's end tells
// nothing of its reader before a write.
#include "system/process/broken_pipes.h"

namespace racetime {

void ignoreBrokenPipes() {}

bool readerGone(int) { return false; }

}  // namespace racetime
