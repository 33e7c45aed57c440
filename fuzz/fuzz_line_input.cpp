// Arbitrary keys into the line input, and arbitrary text into the number
// reader. The first two bytes place the cursor anywhere on the screen, so the
// echo wraps, scrolls and erases back across rows; each further byte is a key
// (a 0 byte and the byte after it: a key without a character). The line ends
// with Enter or when the keys run out. Nothing may crash, the line keeps to
// its 255 characters and the cursor stays on the screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/keys/keyboard.h"
#include "console/text/text_output.h"
#include "fuzz_check.h"
#include "support/test_console.h"
#include "system/runtime_error.h"

namespace {

using namespace racetime;

void checkCursor(const Console& console) {
  check(console.cursorRow >= 1 && console.cursorRow <= kTextRows);
  check(console.cursorColumn >= 0 && console.cursorColumn <= kTextColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)leadingNumber(text);
  if (size < 2) return 0;

  HeadlessOptions options;
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size)
      addScriptKey(options.keys, extendedKey(data[++i]));
    else
      addScriptKey(options.keys, characterKey(static_cast<char>(data[i])));
  }
  TestConsole test(std::move(options));
  Console& console = test.console;
  moveCursor(console, 1 + data[0] % kTextRows, 1 + data[1] % kTextColumns);
  try {
    const std::string line = readLine(console);
    check(line.size() <= 255);
    checkCursor(console);
    (void)leadingNumber(line);
    endLine(console);
  } catch (const QuitRequest&) {
    // the keys ran out before Enter
  }
  checkCursor(console);
  return 0;
}
