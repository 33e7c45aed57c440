#pragma once
// Key scripts for headless runs: "S2{Enter}{at 4.5}x" and so on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_codes.h"
#include "system/time/nanos.h"

namespace racetime {

struct ScriptKey {
  Key key;  // empty for a stop
  // Set by "{at S}": the key is pressed at virtual time S after the start,
  // whatever the program is doing; otherwise at the next idle point.
  std::optional<Nanos> at;
  // "{stop}": no key; at its moment the run stops itself (SIGSTOP) until it
  // is continued, so that another program can act on the run's files at
  // that moment of it.
  bool stop = false;
};

// The keys of a script, kept compactly: a script file may hold 64 MiB of
// them. Each key is one code (a character key its byte, a key without a
// character 0x100 + its scan code, a stop 0x201); a timed key's code follows
// a mark and the four codes of its moment. So a key takes 2 bytes and a
// timed key 12, never more than twice the length of the script text that
// names it.
struct KeyScript {
  std::vector<std::uint16_t> codes;
  std::size_t keyCount = 0;
};

// Adds a key (a character key, or 0 and a scan code) at the end.
void addScriptKey(KeyScript& script, const Key& key, std::optional<Nanos> at = std::nullopt);
// Adds a stop at the end: one code, after its moment's when it has one.
void addScriptStop(KeyScript& script, std::optional<Nanos> at = std::nullopt);

// Whether `position` is past the last key.
inline bool scriptEnded(const KeyScript& script, std::size_t position) { return position >= script.codes.size(); }

// The key at `position` (not past the last key), and in `next` the position
// of the one after it. The first key is at position 0.
ScriptKey scriptKeyAt(const KeyScript& script, std::size_t position, std::size_t& next);

// Every key in order (for tests and small scripts).
std::vector<ScriptKey> scriptKeys(const KeyScript& script);

// Adds the keys of `script` to `keys`, or returns false and sets `error` for
// an unknown name, a malformed brace, a time that is not decimal or out of
// range (see system/time/given_time.h) or two times for one key; `keys` then holds
// the keys before the fault. The error begins with the place, "line 2,
// column 7: "; line breaks are layout.
bool parseKeyScript(std::string_view script, KeyScript& keys, std::string& error);

}  // namespace racetime
