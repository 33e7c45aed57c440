#include "platform/sdl/sdl_keys.h"

#include "console/key_codes.h"
#include "console/pc_characters.h"

namespace racetime {

namespace {

// The scan code of a key without a character, or 0.
int scanCodeOf(SDL_Scancode code, bool numLock) {
  switch (code) {
    case SDL_SCANCODE_F1: case SDL_SCANCODE_F2: case SDL_SCANCODE_F3: case SDL_SCANCODE_F4:
    case SDL_SCANCODE_F5: case SDL_SCANCODE_F6: case SDL_SCANCODE_F7: case SDL_SCANCODE_F8:
    case SDL_SCANCODE_F9: case SDL_SCANCODE_F10:
      return scanCode::f1 + (code - SDL_SCANCODE_F1);
    case SDL_SCANCODE_F11: return scanCode::f11;
    case SDL_SCANCODE_F12: return scanCode::f12;
    case SDL_SCANCODE_UP: return scanCode::up;
    case SDL_SCANCODE_DOWN: return scanCode::down;
    case SDL_SCANCODE_LEFT: return scanCode::left;
    case SDL_SCANCODE_RIGHT: return scanCode::right;
    case SDL_SCANCODE_HOME: return scanCode::home;
    case SDL_SCANCODE_END: return scanCode::end;
    case SDL_SCANCODE_PAGEUP: return scanCode::pageUp;
    case SDL_SCANCODE_PAGEDOWN: return scanCode::pageDown;
    case SDL_SCANCODE_INSERT: return scanCode::insert;
    case SDL_SCANCODE_DELETE: return scanCode::del;
    default: break;
  }
  // With Num Lock on the keypad types digits, which come as text.
  if (numLock) return 0;
  switch (code) {
    case SDL_SCANCODE_KP_7: return scanCode::home;
    case SDL_SCANCODE_KP_8: return scanCode::up;
    case SDL_SCANCODE_KP_9: return scanCode::pageUp;
    case SDL_SCANCODE_KP_4: return scanCode::left;
    case SDL_SCANCODE_KP_6: return scanCode::right;
    case SDL_SCANCODE_KP_1: return scanCode::end;
    case SDL_SCANCODE_KP_2: return scanCode::down;
    case SDL_SCANCODE_KP_3: return scanCode::pageDown;
    case SDL_SCANCODE_KP_0: return scanCode::insert;
    case SDL_SCANCODE_KP_PERIOD: return scanCode::del;
    default: return 0;
  }
}

bool isEnter(SDL_Scancode code) { return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER; }

}  // namespace

WindowKey windowKeyOf(const SDL_Keysym& keysym) {
  if (isEnter(keysym.scancode) && (keysym.mod & KMOD_ALT)) return WindowKey::toggleFullscreen;
  if (keysym.scancode == SDL_SCANCODE_PRINTSCREEN) return WindowKey::printScreen;
  return WindowKey::none;
}

std::optional<Key> keyFromKeyDown(const SDL_Keysym& keysym) {
  if (isEnter(keysym.scancode)) return characterKey(keyCode::enter);
  switch (keysym.scancode) {
    case SDL_SCANCODE_ESCAPE: return characterKey(keyCode::escape);
    case SDL_SCANCODE_BACKSPACE: return characterKey(keyCode::backspace);
    case SDL_SCANCODE_TAB: return characterKey(keyCode::tab);
    default: break;
  }
  // Ctrl+letter by the letter the layout puts on the key; AltGr (Ctrl+Alt on
  // some systems) types characters instead.
  const bool ctrl = (keysym.mod & KMOD_CTRL) && !(keysym.mod & (KMOD_ALT | KMOD_MODE));
  if (ctrl && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
    return characterKey(static_cast<char>(keysym.sym - SDLK_a + 1));
  if (const int scan = scanCodeOf(keysym.scancode, keysym.mod & KMOD_NUM)) return extendedKey(scan);
  return std::nullopt;
}

void keysFromText(std::string_view utf8, std::vector<Key>& out) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> character = nextCharacter(utf8, pos);
    if (!character) continue;
    if (const std::optional<unsigned char> code = pcCodeOf(*character)) out.push_back(characterKey(static_cast<char>(*code)));
  }
}

}  // namespace racetime
