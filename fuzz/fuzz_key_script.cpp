// Arbitrary text as a key script. It is either refused with a message, or
// it takes no more codes than the text has bytes, and every key it gives is
// a character key (one byte), a key without a character (a 0 byte and its
// scan code) or a stop (no key), and a timed key's moment lies
// between 0 and the longest time a value may name.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/headless/key_script.h"
#include "system/time/given_time.h"

using namespace racetime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  KeyScript parsed;
  std::string error;
  if (!parseKeyScript(script, parsed, error)) {
    check(!error.empty());
    return 0;
  }
  check(parsed.codes.size() <= size);
  // The keys one by one, as a headless run takes them.
  std::size_t keys = 0;
  for (std::size_t position = 0; !scriptEnded(parsed, position); ++keys) {
    const ScriptKey key = scriptKeyAt(parsed, position, position);
    if (key.stop)
      check(key.key.empty());
    else
      check(key.key.size() == 1 || (key.key.size() == 2 && key.key[0] == '\0'));
    if (key.at) check(*key.at >= 0 && *key.at <= static_cast<Nanos>(kMaxSeconds) * kNanosPerSecond);
  }
  check(keys == parsed.keyCount);
  return 0;
}
