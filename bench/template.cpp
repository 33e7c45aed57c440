// Formatting the race's readout lines, printed once per pass: through the
// template as any print statement goes (setTemplate, formatNumber), through
// the lines read when compiling as the race prints them, and the floor, the
// digits of the same whole number of hundredths by std::to_chars.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>

#include "console/text/plain_template.h"
#include "console/text/template.h"

namespace racetime {
namespace {

constexpr float kTick = 0.0549254932f;

// The next pass's clock, kept within the race's first half hour.
float nextClock(float clock) { return clock < 1800 ? clock + kTick : 12.3456f; }

void BM_ApproachingLine(benchmark::State& state) {
  Template format;
  float band1 = 30, band2 = 100;
  for (auto _ : state) {
    // Set afresh each round, so both numbers start from the same template state; it has one ###
    // field for each of the two calls.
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
    clock = nextClock(clock);
  }
}
BENCHMARK(BM_ClockLine);

constexpr auto kClockLine = plainTemplate<1>("Clock ####.##");
constexpr auto kSpeedsLine = plainTemplate<2>("Approaching ### Mph ### Mph");

void BM_ApproachingLinePlain(benchmark::State& state) {
  float band1 = 30, band2 = 100;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatPlain(kSpeedsLine, 0, band1));
    benchmark::DoNotOptimize(formatPlain(kSpeedsLine, 1, band2));
  }
}
BENCHMARK(BM_ApproachingLinePlain);

void BM_ClockLinePlain(benchmark::State& state) {
  float clock = 12.3456f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatPlain(kClockLine, 0, clock));
    clock = nextClock(clock);
  }
}
BENCHMARK(BM_ClockLinePlain);

// The floor: the clock's hundredths as digits, and nothing else.
void BM_ClockDigitsFloor(benchmark::State& state) {
  float clock = 12.3456f;
  char digits[16];
  for (auto _ : state) {
    const auto hundredths = static_cast<unsigned>(std::floor(static_cast<double>(clock) * 100 + 0.5));
    benchmark::DoNotOptimize(std::to_chars(digits, digits + sizeof digits, hundredths).ptr);
    benchmark::ClobberMemory();
    clock = nextClock(clock);
  }
}
BENCHMARK(BM_ClockDigitsFloor);

}  // namespace
}  // namespace racetime
