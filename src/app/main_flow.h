#pragma once
// Start-up, the cycle of stages and the end of the program.

#include <filesystem>

#include "program/program.h"

namespace racetime {

class Platform;
struct RuntimeError;

// Start-up: sound on, screen set-up, title; the flow goes on at the list entry.
void startUp(Program& program);

// Runs one stage and returns the next.
Stage runStage(Program& program, Stage stage);

// The orderly end: queued tones play out (unless `drainTones` is false), files
// close, the display returns to its start mode. The caller then returns to the
// operating system.
void endProgram(Console& console, bool drainTones = true);

// Writes "Error n  at pgm-ctr: p " in bright white on a new line.
void writeRuntimeErrorReport(Console& console, const RuntimeError& error);

// Exit status of a run that ended normally but could not write an output the
// command line asked for (a shot, the tone log).
constexpr int kExitOutputLost = 4;

// The whole run, from start-up to the end of the program, its races at a
// pass every `passInterval`; returns the exit status: 0 for a normal end, 1
// after a run-time error, the status of a quit request, or kExitOutputLost in
// place of 0.
int runProgram(Console& console, Nanos passInterval = kNanosPerClockTick);

// The same over a console of its own on `platform` (kept on the heap: a page
// has a small stack), as every main runs it; the notes of results written in
// place are kept in `noteFolder` (system/files/write_note.h), none when empty.
int runProgram(Platform& platform, Nanos passInterval, const std::filesystem::path& noteFolder = {});

}  // namespace racetime
