#include "platform/sdl/sdl_x11_errors.h"

#if RACETIME_X11

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace racetime {

namespace {

// Xlib's error handler is one for the whole process and gets no context of
// ours: what it needs is kept here, set on the main thread before any X
// connection is read.
struct LateWakeUpErrors {
  XErrorHandler previous = nullptr;
  // The window's connection; errors on it are never passed by.
  Display* windowDisplay = nullptr;
};
LateWakeUpErrors lateWakeUpErrors;

// SDL's wake-up connection sends nothing but its wake-up messages, each to a
// window of the program: a BadWindow for one there means the window had
// ended before the server took it.
int passLateWakeUpError(Display* display, XErrorEvent* error) {
  const bool lateWakeUp = lateWakeUpErrors.windowDisplay && display != lateWakeUpErrors.windowDisplay &&
                          error->error_code == BadWindow && error->request_code == X_SendEvent;
  if (lateWakeUp) return 0;
  return lateWakeUpErrors.previous ? lateWakeUpErrors.previous(display, error) : 0;
}

}  // namespace

void passLateWakeUpErrors() {
  if (lateWakeUpErrors.previous) return;
  lateWakeUpErrors.previous = XSetErrorHandler(&passLateWakeUpError);
}

void noteWindowConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    lateWakeUpErrors.windowDisplay = info.info.x11.display;
}

}  // namespace racetime

#else

namespace racetime {

// Without X: no wake-up messages, nothing to pass by.
void passLateWakeUpErrors() {}
void noteWindowConnection(SDL_Window*) {}

}  // namespace racetime

#endif
