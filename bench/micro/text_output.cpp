// Text output: one 80-column line, and a scroll of the whole text area.

#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/text/text_output.h"
#include "platform/headless/headless_platform.h"

namespace racetime {
namespace {

// Both benchmarks draw on a headless console in graphics mode and put the cursor back each round,
// so every round starts from the same place.
void BM_PrintEightyColumnLine(benchmark::State& state) {
  HeadlessPlatform platform({});
  Console console(platform);
  setScreenMode(console, kGraphicsMode);
  const std::string line(80, 'W');
  for (auto _ : state) {
    // Without this the lines would move down the screen and scrolling would be timed too.
    moveCursor(console, 10, 1);
    printText(console, line);
    benchmark::DoNotOptimize(console.screen.pixels.data());
  }
  // Counts characters, 80 a round, so the rate reads as characters per second.
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_PrintEightyColumnLine);

void BM_FullScreenScroll(benchmark::State& state) {
  HeadlessPlatform platform({});
  Console console(platform);
  setScreenMode(console, kGraphicsMode);
  for (auto _ : state) {
    // Ending a line on row 24 is what makes the text area scroll.
    moveCursor(console, 24, 1);
    endLine(console);
    benchmark::DoNotOptimize(console.screen.pixels.data());
  }
}
BENCHMARK(BM_FullScreenScroll);

}  // namespace
}  // namespace racetime
