#pragma once
// Start-up, the cycle of stages and the end of the program.

#include "program/program.h"

namespace racetime {

// Start-up: sound on, screen set-up, title; the flow goes on at the list entry.
void startUp(Program& program);

// Runs one stage and returns the next.
Stage runStage(Program& program, Stage stage);

// Exit status of a run that ended normally but could not write an output the
// command line asked for (a shot, the tone log).
constexpr int kExitOutputLost = 4;

// The whole run, from start-up to the end of the program; returns the exit
// status: 0 for a normal end, 1 after a run-time error, the status of a quit
// request, or kExitOutputLost in place of 0.
int runProgram(Console& console);

}  // namespace racetime
