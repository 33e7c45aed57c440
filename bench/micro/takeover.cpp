// One takeover display after a won race: legend, percentage and pie, the
// slice tried on its scratch copy first. Each call draws the same picture
// over the last one, so every iteration does the whole work.

#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/graphics/graphics.h"
#include "console/text/text_output.h"
#include "platform/headless/headless_platform.h"
#include "stages/race/takeover.h"

namespace racetime {
namespace {

void takeoverBench(benchmark::State& state, float lead) {
  HeadlessPlatform platform{HeadlessOptions{}};
  Console console{platform};
  drawBox(console, 350, 100, 610, 150, 1);
  setTextColour(console, 10);
  for (auto _ : state) {
    showTakeover(console, lead, 640);
    benchmark::ClobberMemory();
  }
}

// A slice that holds the seed: filled.
void BM_TakeoverHalf(benchmark::State& state) { takeoverBench(state, 320); }
// A slice too thin for the seed: the scratch fill runs into the rest of the
// disc and is thrown away.
void BM_TakeoverThin(benchmark::State& state) { takeoverBench(state, 0.64f); }
BENCHMARK(BM_TakeoverHalf);
BENCHMARK(BM_TakeoverThin);

}  // namespace
}  // namespace racetime
