/*
 * Gives closeAllFiles an empty body, so calling it changes nothing.
 */
#include "console/record_file.h"

namespace racetime {

void closeAllFiles(Console&) {}

}  // namespace racetime
