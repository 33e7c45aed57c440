/*
 * Shuts the console down in order and prints a run-time error's number and place.
 */
#include "console/program_end.h"

#include "console/console.h"
#include "console/text/text_output.h"
#include "console/tones.h"
#include "system/files/record_file.h"
#include "system/runtime_error.h"

namespace racetime {

void endProgram(Console& console, bool drainTonesFirst) {
  // Must come before stopTones, which empties the queue and would cut off the tones still waiting.
  if (drainTonesFirst) drainTones(console);
  stopTones(console);
  closeAllFiles(console.files);
  console.displayMode = console.startMode;
}

void writeRuntimeErrorReport(Console& console, const RuntimeError& error) {
  setTextColour(console, 15);
  endLine(console);
  printText(console, "Error");
  printNumber(console, error.errorNumber);
  printText(console, " at pgm-ctr:");
  printNumber(console, error.place);
}

}  // namespace racetime
