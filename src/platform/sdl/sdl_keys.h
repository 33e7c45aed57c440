#pragma once
// SDL keyboard events as the keys of the type-ahead queue. Character keys come
// from text input (in the case typed, in the PC character set); key-downs give
// only the keys that have no text: Enter, Escape, Backspace, Tab, Ctrl+letter,
// and the keys without a character (code 0 and the PC scan code).

#include <SDL.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_queue.h"

namespace racetime {

// Keys the window takes for itself; they never reach the program.
enum class WindowKey { none, toggleFullscreen, printScreen, toggleRecording };

WindowKey windowKeyOf(const SDL_Keysym& keysym);

// The key a key-down gives, or nothing when the key is a character key (its
// text input event gives it) or means nothing to the program.
std::optional<Key> keyFromKeyDown(const SDL_Keysym& keysym);

// Unicode to the PC character set (code page 437).
class PcCharacterSet {
 public:
  PcCharacterSet();
  // The PC code of a Unicode character, or nothing when it has none.
  std::optional<unsigned char> codeOf(char32_t character) const;

 private:
  // The upper 128 codes, sorted by their Unicode character.
  std::array<std::pair<char32_t, unsigned char>, 128> upper_;
};

// The keys of a text input event: one per character that the PC character set
// has; the others are dropped.
void keysFromText(std::string_view utf8, const PcCharacterSet& characters, std::vector<Key>& out);

}  // namespace racetime
