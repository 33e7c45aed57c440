#pragma once
// Keys as the PC keyboard gives them to the program, for every platform that
// reads a modern keyboard: the keys without text by name (Enter, Escape, the
// function keys, the arrows ...), Ctrl+letter, and typed text in the PC
// character set (console/text/pc_characters). Each platform only names the key its
// own events describe.

#include <optional>
#include <string_view>
#include <vector>

#include "console/keys/key_codes.h"

namespace racetime {

// clang-format off
enum class NamedKey {
  enter, escape, backspace, tab,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
};
// clang-format on

// The key of the type-ahead queue a named key gives: a control character, or
// code 0 and the PC scan code.
Key pcKeyOf(NamedKey key);

// Ctrl with the letter the layout puts on the key (either case): codes 1 to
// 26; nothing for any other character.
std::optional<Key> controlKeyOf(char32_t letter);

// The keys of typed text: one per character that the PC character set has;
// the others (and malformed UTF-8) are dropped.
void keysFromText(std::string_view utf8, std::vector<Key>& out);

}  // namespace racetime
