/*
 * Turns a browser key-down into keys for the program. The key is looked up by name first; failing
 * that, it must be a single character, which goes to controlKeyOf with Ctrl held and to
 * keysFromText otherwise. browserKeepsKey runs the same translation on a scratch list, so a key
 * that types nothing is left to the browser.
 */
#include "platform/web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "console/text/pc_characters.h"
#include "platform/pc_keys.h"

namespace racetime {

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, NamedKey>, 26> kNamedKeys{{
    {"Enter", NamedKey::enter},       {"Escape", NamedKey::escape},     {"Backspace", NamedKey::backspace},
    {"Tab", NamedKey::tab},           {"F1", NamedKey::f1},             {"F2", NamedKey::f2},
    {"F3", NamedKey::f3},             {"F4", NamedKey::f4},             {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},             {"F7", NamedKey::f7},             {"F8", NamedKey::f8},
    {"F9", NamedKey::f9},             {"F10", NamedKey::f10},           {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},           {"ArrowUp", NamedKey::up},        {"ArrowDown", NamedKey::down},
    {"ArrowLeft", NamedKey::left},    {"ArrowRight", NamedKey::right},  {"Home", NamedKey::home},
    {"End", NamedKey::end},           {"PageUp", NamedKey::pageUp},     {"PageDown", NamedKey::pageDown},
    {"Insert", NamedKey::insert},     {"Delete", NamedKey::del},
}};
// clang-format on

std::optional<NamedKey> namedKeyOf(std::string_view key) {
  for (const auto& [name, named] : kNamedKeys)
    if (name == key) return named;
  return std::nullopt;
}

// The one character of a key that types text, or nothing (a key name such as
// "Shift" or "Dead" is longer than one character).
std::optional<char32_t> characterOf(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  const std::optional<char32_t> character = nextCharacter(key, pos);
  // Bytes left over mean a name, not text: "Shift" stops at 1 of 5, a two-byte "é" ends at 2 of 2.
  if (pos != key.size()) return std::nullopt;
  return character;
}

// Ctrl without Alt; Ctrl+Alt is AltGr on some systems, which types characters.
bool controlHeld(const BrowserKeyDown& down) { return down.ctrl && !down.alt; }

}  // namespace

void keysFromKeyDown(const BrowserKeyDown& down, std::vector<Key>& out) {
  // Names are matched before the modifiers are looked at, so Ctrl+F1 gives the same key as F1.
  if (const auto named = namedKeyOf(down.key)) {
    out.push_back(pcKeyOf(*named));
    return;
  }
  const auto character = characterOf(down.key);
  if (!character || down.meta) return;
  if (controlHeld(down)) {
    if (auto control = controlKeyOf(*character)) out.push_back(std::move(*control));
    // Returns even without a control key, so that Ctrl never types the bare character.
    return;
  }
  keysFromText(down.key, out);
}

bool browserKeepsKey(const BrowserKeyDown& down) {
  // Decided before the translation: Ctrl+F1 is both typed to the program and left to the browser.
  if (controlHeld(down) || down.meta) return true;
  std::vector<Key> keys;
  keysFromKeyDown(down, keys);
  return keys.empty();
}

}  // namespace racetime
