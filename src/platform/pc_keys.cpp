#include "platform/pc_keys.h"

#include <algorithm>

#include "console/screen_text.h"

namespace racetime {

namespace {

constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr char kBackspace = 8;
constexpr char kTab = 9;

// PC scan codes of F11 and F12 as the BIOS reports them.
constexpr int kScanF11 = 133;
constexpr int kScanF12 = 134;

}  // namespace

Key pcKeyOf(NamedKey key) {
  switch (key) {
    case NamedKey::enter: return Key(1, kEnter);
    case NamedKey::escape: return Key(1, kEscape);
    case NamedKey::backspace: return Key(1, kBackspace);
    case NamedKey::tab: return Key(1, kTab);
    case NamedKey::f1: case NamedKey::f2: case NamedKey::f3: case NamedKey::f4: case NamedKey::f5:
    case NamedKey::f6: case NamedKey::f7: case NamedKey::f8: case NamedKey::f9: case NamedKey::f10:
      return extendedKey(scanCode::f1 + (static_cast<int>(key) - static_cast<int>(NamedKey::f1)));
    case NamedKey::f11: return extendedKey(kScanF11);
    case NamedKey::f12: return extendedKey(kScanF12);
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
  return Key{};
}

std::optional<Key> controlKeyOf(char32_t letter) {
  if (letter >= 'a' && letter <= 'z') return Key(1, static_cast<char>(letter - 'a' + 1));
  if (letter >= 'A' && letter <= 'Z') return Key(1, static_cast<char>(letter - 'A' + 1));
  return std::nullopt;
}

char32_t nextCharacter(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next >> 6) != 2) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  pos += length;
  return c;
}

PcCharacterSet::PcCharacterSet() {
  for (int code = 128; code < 256; ++code) {
    const std::string utf8 = cp437ToUtf8(static_cast<unsigned char>(code));
    std::size_t pos = 0;
    upper_[code - 128] = {nextCharacter(utf8, pos), static_cast<unsigned char>(code)};
  }
  std::sort(upper_.begin(), upper_.end());
}

std::optional<unsigned char> PcCharacterSet::codeOf(char32_t character) const {
  if (character >= 32 && character < 127) return static_cast<unsigned char>(character);
  const auto it = std::lower_bound(upper_.begin(), upper_.end(), std::pair<char32_t, unsigned char>{character, 0});
  if (it != upper_.end() && it->first == character) return it->second;
  return std::nullopt;
}

void keysFromText(std::string_view utf8, const PcCharacterSet& characters, std::vector<Key>& out) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (const auto code = characters.codeOf(nextCharacter(utf8, pos)))
      out.push_back(Key(1, static_cast<char>(*code)));
  }
}

}  // namespace racetime
