/*
 * Turns key script text into a flat list of 16-bit codes and reads that list back as keys.
 * parseKeyScript walks the text once and hands each key, with any time waiting for it, to
 * addScriptKey or addScriptStop, which append codes and count the key. scriptKeyAt decodes one
 * entry and tells where the next begins, so a reader starts at 0 and follows those positions until
 * scriptEnded. Entries differ in length and a moment's codes can hold any value, so the list
 * cannot be entered at an arbitrary position.
 */
#include "platform/headless/key_script.h"

#include <array>
#include <utility>

#include "console/keys/key_codes.h"
#include "system/standard_error.h"
#include "system/time/given_time.h"

namespace racetime {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// Built on the first call and kept until the program ends, so the pointers namedKey gives into it
// stay valid.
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

// Names match exactly, case included: "enter" is not found, and F11 has no entry, so the parser
// refuses both as unknown keys.
const Key* namedKey(std::string_view name) {
  for (const NamedKey& named : namedKeys())
    if (named.name == name) return &named.key;
  return nullptr;
}

// Plain characters take 0 to 0xFF and scan codes 0x100 to 0x1FF, so the mark and the stop from
// 0x200 up cannot collide with a key's code.
constexpr std::uint16_t kExtendedCode = 0x100;  // + the scan code
constexpr std::uint16_t kTimeMark = 0x200;      // then the moment in four codes, low first, then the key
constexpr std::uint16_t kStopCode = 0x201;      // a stop, in the place of a key
constexpr int kTimeCodes = 4;

// "line 2, column 7: " for the character at `index`.
std::string placeOf(std::string_view script, std::size_t index) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (script[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1) + ": ";
}

}  // namespace

namespace {

// Writes nothing for an untimed key and leaves keyCount alone, since the mark belongs to the key
// whose code the caller must push next.
void addMoment(KeyScript& script, std::optional<Nanos> at) {
  if (!at) return;
  script.codes.push_back(kTimeMark);
  auto moment = static_cast<std::uint64_t>(*at);
  // Low 16 bits first: 4500000000 (0x10C388D00) becomes 0x8D00, 0x0C38, 0x0001, 0.
  for (int i = 0; i < kTimeCodes; ++i, moment >>= 16) script.codes.push_back(static_cast<std::uint16_t>(moment));
}

}  // namespace

void addScriptStop(KeyScript& script, std::optional<Nanos> at) {
  addMoment(script, at);
  script.codes.push_back(kStopCode);
  // A stop counts as a key here, as it does in the list scriptKeys returns.
  ++script.keyCount;
}

void addScriptKey(KeyScript& script, const Key& key, std::optional<Nanos> at) {
  addMoment(script, at);
  const bool extended = key.size() == 2 && key[0] == '\0';
  // The byte goes through unsigned char so that a negative char cannot spill into the high bits of
  // the code. An empty key is stored as code 0.
  const auto byte = static_cast<unsigned char>(extended ? key[1] : key.empty() ? '\0' : key[0]);
  script.codes.push_back(static_cast<std::uint16_t>(extended ? kExtendedCode + byte : byte));
  ++script.keyCount;
}

// `position` must be 0 or a `next` from an earlier call; anything else may land inside a moment's
// codes.
ScriptKey scriptKeyAt(const KeyScript& script, std::size_t position, std::size_t& next) {
  ScriptKey key;
  if (script.codes[position] == kTimeMark) {
    std::uint64_t moment = 0;
    // Runs from the last code down to the first because the highest bits were written last.
    for (int i = kTimeCodes; i >= 1; --i) moment = moment << 16 | script.codes[position + static_cast<std::size_t>(i)];
    key.at = static_cast<Nanos>(moment);
    position += 1 + kTimeCodes;
  }
  const std::uint16_t code = script.codes[position];
  // Set before the stop returns, so both kinds of entry move the reader on.
  next = position + 1;
  if (code == kStopCode) {
    key.stop = true;
    return key;
  }
  key.key = code >= kExtendedCode ? extendedKey(code - kExtendedCode) : characterKey(static_cast<char>(code));
  return key;
}

std::vector<ScriptKey> scriptKeys(const KeyScript& script) {
  std::vector<ScriptKey> keys;
  // The position is passed by value and also as `next`; the call works on its own copy, so the
  // loop variable can be overwritten safely.
  for (std::size_t position = 0; !scriptEnded(script, position);)
    keys.push_back(scriptKeyAt(script, position, position));
  return keys;
}

bool parseKeyScript(std::string_view script, KeyScript& keys, std::string& error) {
  // A key takes one code and at least one character of the script, a timed
  // key six codes and at least seven characters ("{at 0}x"): as many codes
  // as the script has characters is room for all, so the codes never move
  // while they grow. Pages reserved and not used take no memory.
  keys.codes.reserve(keys.codes.size() + script.size());
  std::optional<Nanos> at;
  std::size_t atIndex = 0;  // where the pending {at} stands
  const auto fail = [&](std::size_t index, const std::string& message) {
    error = placeOf(script, index) + message;
    return false;
  };
  // Taking the time out of `at` as the key is added makes it apply to that key alone; the key
  // after it is untimed again.
  const auto press = [&](const Key& key) { addScriptKey(keys, key, std::exchange(at, std::nullopt)); };
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    // Tested before the braces are read as a name, so "{{" types one '{' instead of starting a
    // search for '}'.
    if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      press(characterKey('{'));
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = script.find('}', i);
      if (close == std::string_view::npos) return fail(i, "'{' is not closed");
      const std::string_view name = script.substr(i + 1, close - i - 1);
      if (name.substr(0, 3) == "at ") {
        // A time is still pending when no key or stop has used it, as in "{at 1}{at 2}x".
        if (at) return fail(i, "a second {at} before the key of the first; one key, one time");
        at = nanosFromText(name.substr(3));
        if (!at)
          return fail(i, "{" + shownInMessage(name) + "} needs a time from 0 to " + longestTimeText() + ", in decimal");
        atIndex = i;
      } else if (name == "stop") {
        addScriptStop(keys, std::exchange(at, std::nullopt));
      } else if (const Key* key = namedKey(name)) {
        press(*key);
      } else {
        return fail(i, "unknown key {" + shownInMessage(name) + "}");
      }
      // Lands on the closing brace, and the loop's own step then passes it.
      i = close;
      continue;
    }
    // A tab or an accented letter is refused here, the letter at its first byte if it is UTF-8. A
    // '}' that closes nothing is typed as itself.
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      // A pending time survives the line break, so "{at 2}" may stand on the line above its key.
      if (c == '\n' || c == '\r') continue;  // line breaks in a script file are layout
      return fail(i, "character code " + std::to_string(static_cast<unsigned char>(c)) +
                         " is not printable ASCII; name the key in braces");
    }
    press(characterKey(c));
  }
  if (at) return fail(atIndex, "{at ...} must be followed by a key or {stop}");
  return true;
}

}  // namespace racetime
