#pragma once
// The end of a run: the orderly end, and the report of a run-time error.

namespace racetime {

struct Console;
struct RuntimeError;

// The orderly end: queued tones play out (unless `drainTones` is false), files
// close, the display returns to its start mode. The caller then returns to the
// operating system.
void endProgram(Console& console, bool drainTones = true);

// Writes "Error n  at pgm-ctr: p " in bright white on a new line.
void writeRuntimeErrorReport(Console& console, const RuntimeError& error);

}  // namespace racetime
