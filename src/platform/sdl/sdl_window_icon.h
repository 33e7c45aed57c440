#pragma once
// The window's icon: the picture of the icon installed for the desktop
// (data/icons, 64 x 64), so that a task bar shows the window as its launcher.

#include <SDL.h>

namespace racetime {

// Sets the icon of `window` (on X11, its _NET_WM_ICON). Nothing happens when
// the picture cannot be read.
void setWindowIcon(SDL_Window* window);

}  // namespace racetime
