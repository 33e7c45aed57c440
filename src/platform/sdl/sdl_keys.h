#pragma once
// SDL keyboard events as the keys of the type-ahead queue. Character keys come
// from text input (in the case typed, in the PC character set); key-downs give
// only the keys that have no text: Enter, Escape, Backspace, Tab, Ctrl+letter,
// and the keys without a character (code 0 and the PC scan code).

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "console/key_queue.h"

namespace racetime {

// Keys the window takes for itself; they never reach the program.
enum class WindowKey { none, toggleFullscreen, printScreen };

WindowKey windowKeyOf(const SDL_Keysym& keysym);

// The key a key-down gives, or nothing when the key is a character key (its
// text input event gives it) or means nothing to the program.
std::optional<Key> keyFromKeyDown(const SDL_Keysym& keysym);

// The keys of a text input event: one per character that the PC character set
// has; the others are dropped.
void keysFromText(std::string_view utf8, std::vector<Key>& out);

}  // namespace racetime
