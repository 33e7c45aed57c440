#pragma once
// The browser's key-downs as the keys of the type-ahead queue. Plain C++: the
// page hands over KeyboardEvent.key and the modifier keys held. A key's
// `key` names the keys without text ("Enter", "F1", "ArrowUp", and on the
// keypad without Num Lock "Home" and the like) and holds the text of the
// others, in the case typed, after the layout and any dead key.

#include <string_view>
#include <vector>

#include "console/keys/key_codes.h"

namespace racetime {

struct BrowserKeyDown {
  std::string_view key;  // KeyboardEvent.key, UTF-8
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// Appends the keys the key-down gives (none, or one) to `out`.
void keysFromKeyDown(const BrowserKeyDown& down, std::vector<Key>& out);

// Whether the browser keeps the key-down for itself as well (its default
// action is not prevented): keys with Ctrl (but not AltGr) or Meta, so that
// its shortcuts (Ctrl+T, Ctrl+W ...) keep working, and keys that mean nothing
// to the program. Everything else the program takes alone: Backspace, Tab,
// F1 to F12, the arrows and the characters.
bool browserKeepsKey(const BrowserKeyDown& down);

}  // namespace racetime
