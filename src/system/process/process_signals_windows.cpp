/*
 * Stands in for a stop by reading standard input through a newline or to its end.
 */
#include <cstdio>

#include "system/process/process_signals.h"

namespace racetime {

void stopUntilContinued() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

void endOnHangUpAsTerminate() {}

}  // namespace racetime
