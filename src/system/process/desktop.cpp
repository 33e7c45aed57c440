/*
 * Builds the list from the environment alone: both variables set and non-empty give "x11,wayland",
 * and an empty one counts as unset.
 */
#include "system/process/desktop.h"

#include <cstdlib>

namespace racetime {

std::string desktopVideoDrivers() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string drivers;
  if (x && *x) drivers = "x11";
  if (wayland && *wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace racetime
