/*
 * Sorts an SDL key-down by scan code, modifiers and layout symbol into a command for the window, a
 * key for the program, or nothing. The caller must ask windowKeyOf first and pass the event to
 * keyFromKeyDown only on none: keyFromKeyDown doesn't look for Alt+Enter and would give a plain
 * Enter for it. No state is kept between events, so a held key's repeats give the same result each
 * time.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/pc_keys.h"

namespace racetime {

namespace {

// The named key of a key without text, or nothing.
std::optional<NamedKey> namedKeyOf(SDL_Scancode code, bool numLock) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return NamedKey::enter;
    case SDL_SCANCODE_ESCAPE: return NamedKey::escape;
    case SDL_SCANCODE_BACKSPACE: return NamedKey::backspace;
    case SDL_SCANCODE_TAB: return NamedKey::tab;
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_F2:
    case SDL_SCANCODE_F3:
    case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5:
    case SDL_SCANCODE_F6:
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_F10:
    case SDL_SCANCODE_F11:
    // Needs f1 to f12 to be consecutive in NamedKey, as they are in SDL's scan codes: F5 lies 4
    // past F1 and gives f1 + 4.
    case SDL_SCANCODE_F12: return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (code - SDL_SCANCODE_F1));
    case SDL_SCANCODE_UP: return NamedKey::up;
    case SDL_SCANCODE_DOWN: return NamedKey::down;
    case SDL_SCANCODE_LEFT: return NamedKey::left;
    case SDL_SCANCODE_RIGHT: return NamedKey::right;
    case SDL_SCANCODE_HOME: return NamedKey::home;
    case SDL_SCANCODE_END: return NamedKey::end;
    case SDL_SCANCODE_PAGEUP: return NamedKey::pageUp;
    case SDL_SCANCODE_PAGEDOWN: return NamedKey::pageDown;
    case SDL_SCANCODE_INSERT: return NamedKey::insert;
    case SDL_SCANCODE_DELETE: return NamedKey::del;
    default: break;
  }
  // With Num Lock on the keypad types digits, which come as text.
  if (numLock) return std::nullopt;
  // Keypad 5 has no case, so it gives nothing with Num Lock off.
  switch (code) {
    case SDL_SCANCODE_KP_7: return NamedKey::home;
    case SDL_SCANCODE_KP_8: return NamedKey::up;
    case SDL_SCANCODE_KP_9: return NamedKey::pageUp;
    case SDL_SCANCODE_KP_4: return NamedKey::left;
    case SDL_SCANCODE_KP_6: return NamedKey::right;
    case SDL_SCANCODE_KP_1: return NamedKey::end;
    case SDL_SCANCODE_KP_2: return NamedKey::down;
    case SDL_SCANCODE_KP_3: return NamedKey::pageDown;
    case SDL_SCANCODE_KP_0: return NamedKey::insert;
    case SDL_SCANCODE_KP_PERIOD: return NamedKey::del;
    default: return std::nullopt;
  }
}

bool isEnter(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER; }

}  // namespace

WindowKey windowKeyOf(const SDL_Keysym& keysym) {
  if (isEnter(keysym.scancode) && (keysym.mod & KMOD_ALT)) return WindowKey::toggleFullscreen;
  if (keysym.scancode == SDL_SCANCODE_PRINTSCREEN) return WindowKey::printScreen;
  if (keysym.scancode == SDL_SCANCODE_SCROLLLOCK) return WindowKey::toggleRecording;
  if (keysym.scancode == SDL_SCANCODE_PAUSE) return WindowKey::nextPicture;
  return WindowKey::none;
}

std::optional<Key> keyFromKeyDown(const SDL_Keysym& keysym) {
  // Ctrl+letter by the letter the layout puts on the key; AltGr (Ctrl+Alt on
  // some systems) types characters instead.
  const bool ctrl = (keysym.mod & KMOD_CTRL) && !(keysym.mod & (KMOD_ALT | KMOD_MODE));
  // SDL's letter symbols are the lowercase ASCII codes, so the cast gives the letter itself. Shift
  // doesn't change the symbol: Ctrl+Shift+C gives the same key as Ctrl+C.
  if (ctrl && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return controlKeyOf(static_cast<char32_t>(keysym.sym));
  // Only Num Lock is passed on, so Ctrl+F1 gives the same key as F1.
  if (const auto named = namedKeyOf(keysym.scancode, keysym.mod & KMOD_NUM)) return pcKeyOf(*named);
  return std::nullopt;
}

}  // namespace racetime
