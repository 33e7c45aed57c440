#pragma once
// Key scripts for headless runs: "S2{Enter}{at 4.5}x" and so on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_codes.h"
#include "console/time/nanos.h"

namespace racetime {

struct ScriptKey {
  Key key;
  // Set by "{at S}": the key is pressed at virtual time S after the start,
  // whatever the program is doing; otherwise at the next idle point.
  std::optional<Nanos> at;
};

// Returns false and sets `error` for an unknown name, a malformed brace, a
// time out of range (see console/time/given_time.h) or two times for one key. The
// error begins with the place, "line 2, column 7: "; line breaks are layout.
bool parseKeyScript(std::string_view script, std::vector<ScriptKey>& keys, std::string& error);

}  // namespace racetime
