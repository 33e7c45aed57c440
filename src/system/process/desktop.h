#pragma once
// The window systems the user's desktop offers.

#include <string>

namespace racetime {

// Their names as SDL's video drivers have them, in the order to try, joined
// by commas: on POSIX systems "x11" where DISPLAY names a display and
// "wayland" where WAYLAND_DISPLAY does (empty for neither: no desktop); on
// Windows "windows". Never blocks.
std::string desktopVideoDrivers();

}  // namespace racetime
