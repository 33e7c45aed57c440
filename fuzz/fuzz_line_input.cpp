// Arbitrary keys into the line input, and arbitrary text into the number
// reader. The first two bytes place the cursor anywhere on the screen, so the
// echo wraps, scrolls and erases back across rows; each further byte is a key
// (a 0 byte and the byte after it: a key without a character). The line ends
// with Enter or when the keys run out. Nothing may crash, the line keeps to
// its 255 characters and the cursor stays on the screen.
//
// The keys come from the input itself, one each time the keyboard looks, as
// a key script's keys come one at each idle point, without a clock or a
// script to read them from; the console is the program's own, one for the
// whole run.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys/key_queue.h"
#include "console/keys/keyboard.h"
#include "console/platform.h"
#include "console/text/text_output.h"
#include "fuzz_check.h"
#include "system/runtime_error.h"

namespace {

using namespace racetime;

// The keys of the input being run: a platform that has nothing else.
class InputKeys final : public Platform {
 public:
  // The keys of a new input, from its third byte; none left waiting.
  void start(const std::uint8_t* data, std::size_t size) {
    data_ = data;
    size_ = size;
    next_ = 2;
    while (!keys_.empty()) keys_.pop();
  }

  Nanos now() override { return 0; }
  Nanos timeOfDay() override { return 0; }
  KeyQueue& typeAhead() override { return keys_; }
  void pumpInput() override {
    if (!keys_.empty() || next_ >= size_) return;
    if (data_[next_] == 0 && next_ + 1 < size_) {
      keys_.push(extendedKey(data_[next_ + 1]));
      next_ += 2;
    } else {
      keys_.push(characterKey(static_cast<char>(data_[next_++])));
    }
  }
  // The keys have run out: as at the end of a key script.
  void waitForInput(const Screen&) override { throw QuitRequest{0, true}; }
  void sleepUntil(const Screen&, Nanos) override {}
  void attachSound(Sound&) override {}
  void filesChanged() override {}
  void holdErrorReport(const Screen&) override {}
  void finish(const Screen&) override {}

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  KeyQueue keys_;
};

// One console for the whole run. Its pixels stay as the last input left
// them: nothing the line input does depends on what the screen shows.
struct LineInputRun {
  InputKeys keys;
  Console console{keys};
};

void checkCursor(const Console& console) {
  check(console.cursorRow >= 1 && console.cursorRow <= kTextRows);
  check(console.cursorColumn >= 0 && console.cursorColumn <= kTextColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)leadingNumber(text);
  if (size < 2) return 0;

  static LineInputRun run;
  run.keys.start(data, size);
  Console& console = run.console;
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
