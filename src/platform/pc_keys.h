#pragma once
// Keys as the PC keyboard gives them to the program, for every platform that
// reads a modern keyboard: the keys without text by name (Enter, Escape, the
// function keys, the arrows ...), Ctrl+letter, and typed text in the PC
// character set. Each platform only names the key its own events describe.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_queue.h"

namespace racetime {

enum class NamedKey {
  enter, escape, backspace, tab,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
};

// The key of the type-ahead queue a named key gives: a control character, or
// code 0 and the PC scan code.
Key pcKeyOf(NamedKey key);

// Ctrl with the letter the layout puts on the key (either case): codes 1 to
// 26; nothing for any other character.
std::optional<Key> controlKeyOf(char32_t letter);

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

// Decodes one UTF-8 character at `pos` and moves past it; a malformed byte
// reads as U+FFFD.
char32_t nextCharacter(std::string_view utf8, std::size_t& pos);

// The keys of typed text: one per character that the PC character set has;
// the others are dropped.
void keysFromText(std::string_view utf8, const PcCharacterSet& characters, std::vector<Key>& out);

}  // namespace racetime
