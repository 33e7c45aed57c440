/*
 * Answers with a constant, so no environment variable plays a part here.
 */
#include "system/process/desktop.h"

namespace racetime {

std::string desktopVideoDrivers() { return "windows"; }

}  // namespace racetime
