#pragma once
// SDL keyboard events as the keys of the type-ahead queue. Character keys come
// from text input (in the case typed, in the PC character set: keysFromText of
// platform/pc_keys); key-downs give only the keys that have no text: Enter,
// Escape, Backspace, Tab, Ctrl+letter, and the keys without a character (code
// 0 and the PC scan code).

#include <SDL.h>

#include <optional>

#include "console/keys/key_codes.h"

namespace racetime {

// Keys the window takes for itself; they never reach the program.
// Alt+Enter, Print Screen, Scroll Lock and Pause (the next picture mode).
enum class WindowKey { none, toggleFullscreen, printScreen, toggleRecording, nextPicture };

WindowKey windowKeyOf(const SDL_Keysym& keysym);

// The key a key-down gives, or nothing when the key is a character key (its
// text input event gives it) or means nothing to the program.
std::optional<Key> keyFromKeyDown(const SDL_Keysym& keysym);

}  // namespace racetime
