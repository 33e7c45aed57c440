// Formatting the race's readout lines, printed once per pass.

#include <benchmark/benchmark.h>

#include "console/text/template.h"

namespace racetime {
namespace {

// Each round times parsing a template and filling its number fields, so setTemplate is part of the
// measured cost.
void BM_ApproachingLine(benchmark::State& state) {
  Template format;
  float band1 = 30, band2 = 100;
  for (auto _ : state) {
    // One Template serves both calls, one for each ### field, so it is set again before the first.
    setTemplate(format, "Approaching ### Mph ### Mph");
    std::string first = formatNumber(format, band1);
    std::string second = formatNumber(format, band2);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(second);
  }
}
BENCHMARK(BM_ApproachingLine);

void BM_ClockLine(benchmark::State& state) {
  Template format;
  float clock = 12.3456f;
  for (auto _ : state) {
    setTemplate(format, "Clock ####.##");
    std::string line = formatNumber(format, clock);
    benchmark::DoNotOptimize(line);
    // Moves the value on, 12.3456 to about 12.4005 at first, so the digits change.
    clock += 0.0549254932f;
  }
}
BENCHMARK(BM_ClockLine);

}  // namespace
}  // namespace racetime
