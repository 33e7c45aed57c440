#pragma once
// Key scripts for headless runs: "S2{Enter}{at 4.5}x" and so on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"

namespace racetime {

struct ScriptKey {
  Key key;
  // Set by "{at S}": the key is pressed at virtual second S after the start,
  // whatever the program is doing; otherwise at the next idle point.
  std::optional<double> atSeconds;
};

// Returns false and sets `error` for an unknown name or a malformed brace.
bool parseKeyScript(std::string_view script, std::vector<ScriptKey>& keys, std::string& error);

}  // namespace racetime
