#pragma once
// A moment of the system clock in the machine's own time zone.

#include <ctime>

namespace racetime {

// The local date and time of `seconds` (as std::localtime gives it, without
// its shared buffer). Never blocks.
std::tm localCalendarTime(std::time_t seconds);

}  // namespace racetime
