// Sends an X window one event of its own, for the window tests; neither needs
// a window manager (Xvfb has none).
//   close: asks it to close, as its close button does: the window manager's
//     WM_DELETE_WINDOW message.
//   key KEYSYM: a key pressed in it (with Shift where the key symbol needs it),
//     sent to the window alone: no key release after it, nor the keyboard's
//     notices that keys typed through the server bring.
// Usage: send_to_window WINDOW-ID close
//        send_to_window WINDOW-ID key KEYSYM

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void closeMessage(Display* display, Window window, XEvent& event) {
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
}

bool keyPress(Display* display, Window window, const char* name, XEvent& event) {
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  if (code == 0) return false;
  event.xkey.type = KeyPress;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = CurrentTime;
  event.xkey.keycode = code;
  event.xkey.same_screen = True;
  if (XLookupKeysym(&event.xkey, 0) != symbol) event.xkey.state = ShiftMask;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool close = argc == 3 && std::strcmp(argv[2], "close") == 0;
  const bool key = argc == 4 && std::strcmp(argv[2], "key") == 0;
  if (!close && !key) {
    std::fprintf(stderr, "usage: send_to_window WINDOW-ID close | send_to_window WINDOW-ID key KEYSYM\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "send_to_window: no display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  if (close) {
    closeMessage(display, window, event);
  } else if (!keyPress(display, window, argv[3], event)) {
    std::fprintf(stderr, "send_to_window: no key %s on this keyboard\n", argv[3]);
    XCloseDisplay(display);
    return 1;
  }
  // Without an event mask the event goes to the client that made the window.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
