#include "platform/headless/key_script.h"
#include "console/key_codes.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace racetime {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

const std::array<NamedKey, 25>& namedKeys() {
  static const std::array<NamedKey, 25> names{{
      {"Enter", characterKey(keyCode::enter)},
      {"Esc", characterKey(keyCode::escape)},
      {"Bksp", characterKey(keyCode::backspace)},
      {"Tab", characterKey(keyCode::tab)},
      {"F1", extendedKey(scanCode::functionKey(1))},
      {"F2", extendedKey(scanCode::functionKey(2))},
      {"F3", extendedKey(scanCode::functionKey(3))},
      {"F4", extendedKey(scanCode::functionKey(4))},
      {"F5", extendedKey(scanCode::functionKey(5))},
      {"F6", extendedKey(scanCode::functionKey(6))},
      {"F7", extendedKey(scanCode::functionKey(7))},
      {"F8", extendedKey(scanCode::functionKey(8))},
      {"F9", extendedKey(scanCode::functionKey(9))},
      {"F10", extendedKey(scanCode::functionKey(10))},
      {"Up", extendedKey(scanCode::up)},
      {"Down", extendedKey(scanCode::down)},
      {"Left", extendedKey(scanCode::left)},
      {"Right", extendedKey(scanCode::right)},
      {"Home", extendedKey(scanCode::home)},
      {"End", extendedKey(scanCode::end)},
      {"PgUp", extendedKey(scanCode::pageUp)},
      {"PgDn", extendedKey(scanCode::pageDown)},
      {"Ins", extendedKey(scanCode::insert)},
      {"Del", extendedKey(scanCode::del)},
      {"{", characterKey('{')},
  }};
  return names;
}

}  // namespace

bool parseKeyScript(std::string_view script, std::vector<ScriptKey>& keys, std::string& error) {
  std::optional<double> at;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      keys.push_back({characterKey('{'), std::exchange(at, std::nullopt)});
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) {
        error = "key script: '{' at position " + std::to_string(i + 1) + " is not closed";
        return false;
      }
      const std::string_view name = script.substr(i + 1, close - i - 1);
      i = close;
      if (name.substr(0, 3) == "at ") {
        const std::string number(name.substr(3));
        char* end = nullptr;
        const double seconds = std::strtod(number.c_str(), &end);
        if (number.empty() || *end != '\0' || !(seconds >= 0)) {
          error = "key script: {" + std::string(name) + "} needs a number of seconds, 0 or more";
          return false;
        }
        at = seconds;
        continue;
      }
      bool found = false;
      for (const NamedKey& named : namedKeys()) {
        if (named.name == name) {
          keys.push_back({named.key, std::exchange(at, std::nullopt)});
          found = true;
          break;
        }
      }
      if (!found) {
        error = "key script: unknown key {" + std::string(name) + "}";
        return false;
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      if (c == '\n' || c == '\r') continue;  // line breaks in a script file are layout
      error = "key script: character code " + std::to_string(static_cast<unsigned char>(c)) +
              " is not printable ASCII; name the key in braces";
      return false;
    }
    keys.push_back({characterKey(c), std::exchange(at, std::nullopt)});
  }
  if (at) {
    error = "key script: {at ...} must be followed by a key";
    return false;
  }
  return true;
}

}  // namespace racetime
