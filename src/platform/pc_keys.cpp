/*
 * Maps the keys of a modern keyboard to the PC's, by three separate routes: named keys, Ctrl with
 * a letter, and typed UTF-8 text. None keeps any state, and keysFromText appends to the caller's
 * list without clearing it.
 */
#include "platform/pc_keys.h"

#include "console/keys/key_codes.h"
#include "console/text/pc_characters.h"

namespace racetime {

Key pcKeyOf(NamedKey key) {
  switch (key) {
    case NamedKey::enter: return characterKey(keyCode::enter);
    case NamedKey::escape: return characterKey(keyCode::escape);
    case NamedKey::backspace: return characterKey(keyCode::backspace);
    case NamedKey::tab: return characterKey(keyCode::tab);
    case NamedKey::f1:
    case NamedKey::f2:
    case NamedKey::f3:
    case NamedKey::f4:
    case NamedKey::f5:
    case NamedKey::f6:
    case NamedKey::f7:
    case NamedKey::f8:
    case NamedKey::f9:
    // F1 to F10 have consecutive scan codes and must stay consecutive in NamedKey too: f6 gives
    // scanCode::f1 + 5. F11 and F12 lie outside that run.
    case NamedKey::f10: return extendedKey(scanCode::f1 + (static_cast<int>(key) - static_cast<int>(NamedKey::f1)));
    case NamedKey::f11: return extendedKey(scanCode::f11);
    case NamedKey::f12: return extendedKey(scanCode::f12);
    case NamedKey::up: return extendedKey(scanCode::up);
    case NamedKey::down: return extendedKey(scanCode::down);
    case NamedKey::left: return extendedKey(scanCode::left);
    case NamedKey::right: return extendedKey(scanCode::right);
    case NamedKey::home: return extendedKey(scanCode::home);
    case NamedKey::end: return extendedKey(scanCode::end);
    case NamedKey::pageUp: return extendedKey(scanCode::pageUp);
    case NamedKey::pageDown: return extendedKey(scanCode::pageDown);
    case NamedKey::insert: return extendedKey(scanCode::insert);
    case NamedKey::del: return extendedKey(scanCode::del);
  }
  // Reached only by a value that is no enumerator; without a default label, compilers can warn of
  // a missing case.
  return Key{};
}

std::optional<Key> controlKeyOf(char32_t letter) {
  if (letter >= 'a' && letter <= 'z') return characterKey(static_cast<char>(letter - 'a' + 1));
  if (letter >= 'A' && letter <= 'Z') return characterKey(static_cast<char>(letter - 'A' + 1));
  return std::nullopt;
}

void keysFromText(std::string_view utf8, std::vector<Key>& out) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> character = nextCharacter(utf8, pos);
    // The loop ends only because nextCharacter moves pos on, even past malformed bytes.
    if (!character) continue;
    if (const std::optional<unsigned char> code = pcCodeOf(*character))
      out.push_back(characterKey(static_cast<char>(*code)));
  }
}

}  // namespace racetime
