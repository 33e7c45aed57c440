#pragma once
// Start-up, the cycle of stages and the end of the program.

#include "program/program.h"

namespace racetime {

// Start-up: sound on, screen set-up, title; the flow goes on at the list entry.
void startUp(Program& program);

// Runs one stage and returns the next.
Stage runStage(Program& program, Stage stage);

// The whole run, from start-up to the end of the program; returns the exit
// status: 0 for a normal end, 1 after a run-time error, or the status of a
// quit request.
int runProgram(Console& console);

}  // namespace racetime
