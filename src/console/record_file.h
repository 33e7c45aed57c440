#pragma once
// Random-access record files (to be built).

namespace racetime {

struct Console;

struct RecordFiles {};

// Closes every open file; with none open it does nothing.
void closeAllFiles(Console& console);

}  // namespace racetime
