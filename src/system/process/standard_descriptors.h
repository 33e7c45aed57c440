#pragma once
// Descriptors 0, 1 and 2 held open: a program started with one of them closed
// (`2>&-`) would give that number to the next file it opens, and its messages
// would go into that file (the car file, a recording).

namespace racetime {

// Called first thing by each program's main, before it opens anything: opens
// /dev/null on each of descriptors 0, 1 and 2 that is closed (for reading on
// 0, for writing on 1 and 2). Ends the process with status 2 when /dev/null
// cannot be opened, as nothing could then be opened safely. Never blocks.
void openMissingStandardDescriptors();

}  // namespace racetime
