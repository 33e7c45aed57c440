#pragma once
// A run-time error: raised by a console service, caught once by the shell,
// which writes the report ("Error 5  at pgm-ctr: 1234 ") and ends the program.

#include <string>

namespace racetime {

struct RuntimeError {
  int errorNumber;
  // Identifies the failing place in the program; shown after "pgm-ctr:".
  int place;
  // A file error also says in plain words, after the report, which file and
  // why: "CARS.REF: read-only file, so race results cannot be recorded".
  std::string fileName = {};
  std::string reason = {};       // the system's reason, "no space left on device"
  std::string consequence = {};  // what the program cannot do, added by its caller
  // The system's errno behind a file error (EPIPE: a pipe whose reader has
  // gone), 0 when the program refused the file itself.
  int systemError = 0;
};

// Error numbers the program can meet.
namespace error {
constexpr int illegalFunctionCall = 5;  // an argument out of range
constexpr int overflow = 6;
constexpr int divisionByZero = 11;
constexpr int typeMismatch = 13;  // a template field of the other kind
constexpr int fieldOverflow = 50;
constexpr int badFileNumber = 52;
constexpr int fileNotFound = 53;
constexpr int fileAlreadyOpen = 55;
constexpr int deviceIoError = 57;
constexpr int badRecordNumber = 63;
constexpr int badFileName = 64;
constexpr int tooManyFiles = 67;
constexpr int diskWriteProtected = 70;
constexpr int diskNotReady = 71;
constexpr int diskMediaError = 72;
constexpr int permissionDenied = 75;
constexpr int pathNotFound = 76;
constexpr int outOfFillSpace = 201;
}  // namespace error

// Places: each console service reports its own number, so a report says which
// operation failed.
namespace place {
constexpr int moveCursor = 1010;
constexpr int setScreenMode = 1020;
constexpr int formatOutput = 1100;
constexpr int graphics = 1200;
constexpr int sound = 1300;
constexpr int recordFile = 1400;
}  // namespace place

// The user asked to leave while the program waited (the window was closed, a
// key script ran out, or a headless run passed its time limit). The shell ends
// the program in order; `exitStatus` is what the process returns.
struct QuitRequest {
  int exitStatus = 0;
  // Whether queued tones still play out, as at the exit command.
  bool drainTones = true;
};

}  // namespace racetime
