#pragma once
// SDL wakes its event loop on X with a message to the window, sent over a
// second X connection of its own, even from the loop's own wait as it reads
// an event. The X server may take that message after the window's end (its
// connections are served in no fixed order), and Xlib reports the
// BadWindow it answers when SDL closes the connection at its end: an error
// that would end the program with status 1 after a clean end. The program's
// X error handler passes these by; every other X error ends the program as
// before.

#include <SDL.h>

namespace racetime {

// Before SDL's video starts, so that SDL's own handler passes errors on to
// it and puts it back before closing its connections at SDL_Quit.
void passLateWakeUpErrors();

// Once `window` is open: the X connection it lives on, the one errors still
// count on (SDL's wake-up connection is the other).
void noteWindowConnection(SDL_Window* window);

}  // namespace racetime
