#pragma once
// The window is a program of its own, racetime-window, so that a headless
// run never loads SDL and the libraries it pulls in. racetime hands every
// run that needs the window to it, with the command line unchanged; the user
// only ever types racetime.

namespace racetime {

// Whether the command line can be answered without the window: a headless
// run, --help or --version. Called by main() before anything else, so the
// window program parses the whole command line itself (and enters the data
// folder only once).
bool runsWithoutWindow(int argc, const char* const* argv);

// Replaces this process by racetime-window with the same arguments: the one
// beside this program (the build folder), else the installed one in the
// libexec folder next to this program's own. Returns only when it cannot,
// with the exit status of a bad start after saying why on standard error.
int runWindowProgram(char** argv);

}  // namespace racetime
