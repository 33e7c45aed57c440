// The graphics primitives on the program's own sizes, per call and per pixel,
// beside a plain memset of the same pixels (the most any fill can do).

#include <benchmark/benchmark.h>

#include <cstring>
#include <numbers>

#include "console/console.h"
#include "console/graphics/graphics.h"
#include "platform/headless/headless_platform.h"

namespace racetime {
namespace {

struct Bench {
  HeadlessPlatform platform{HeadlessOptions{}};
  Console console{platform};
};

void perPixel(benchmark::State& state, std::int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["pixels"] = static_cast<double>(pixels);
  state.counters["time/pixel"] = benchmark::Counter(
      static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::int64_t litPixels(const Screen& screen) {
  std::int64_t lit = 0;
  for (auto pixel : screen.pixels) lit += pixel != 0;
  return lit;
}

void lineBench(benchmark::State& state, double x1, double y1, double x2, double y2) {
  Bench b;
  int colour = 1;
  for (auto _ : state) {
    drawLine(b.console, x1, y1, x2, y2, colour);
    colour = colour % 15 + 1;
    benchmark::ClobberMemory();
  }
  perPixel(state, litPixels(b.console.screen));
}

void BM_LineHorizontal640(benchmark::State& state) { lineBench(state, 0, 100, 639, 100); }
void BM_LineDiagonal640(benchmark::State& state) { lineBench(state, 0, 0, 639, 199); }
// A curve-chart line running off the right edge, cut at x = 639.
void BM_LineClipped640(benchmark::State& state) { lineBench(state, 0, 0, 700, 100); }
BENCHMARK(BM_LineHorizontal640);
BENCHMARK(BM_LineDiagonal640);
BENCHMARK(BM_LineClipped640);

// The race screen's frame.
void BM_BoxFrame(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    drawBox(b.console, 0, 0, 636, 199, 1);
    benchmark::ClobberMemory();
  }
  perPixel(state, litPixels(b.console.screen));
}
BENCHMARK(BM_BoxFrame);

// The black box that clears the frame's inside: 616 x 152 pixels.
constexpr int kInnerLeft = 7, kInnerTop = 8, kInnerRight = 622, kInnerBottom = 159;
constexpr std::int64_t kInnerPixels = (kInnerRight - kInnerLeft + 1) * (kInnerBottom - kInnerTop + 1);

void BM_FillBoxInner(benchmark::State& state) {
  Bench b;
  int colour = 0;
  for (auto _ : state) {
    fillBox(b.console, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom, colour);
    colour ^= 1;
    benchmark::ClobberMemory();
  }
  perPixel(state, kInnerPixels);
}
BENCHMARK(BM_FillBoxInner);

void BM_MemsetInner(benchmark::State& state) {
  Bench b;
  int colour = 0;
  for (auto _ : state) {
    for (int y = kInnerTop; y <= kInnerBottom; ++y)
      std::memset(b.console.screen.row(y) + kInnerLeft, colour, kInnerRight - kInnerLeft + 1);
    colour ^= 1;
    benchmark::DoNotOptimize(b.console.screen.pixels.data());
    benchmark::ClobberMemory();
  }
  perPixel(state, kInnerPixels);
}
BENCHMARK(BM_MemsetInner);

void BM_Ellipse30(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    drawEllipse(b.console, 550, 130, 30, 9);
    benchmark::ClobberMemory();
  }
  perPixel(state, litPixels(b.console.screen));
}
BENCHMARK(BM_Ellipse30);

// The takeover pie for a share of 0.3: disc, its fill, the slice outline, its
// fill, the rim. Two colour sets take turns, so each pass outlines and fills
// over the last pass's pie exactly as over a black screen.
void BM_TakeoverPie(benchmark::State& state) {
  Bench b;
  constexpr double kPi = std::numbers::pi;
  const ArcAngles slice{-kPi / 2, -(kPi / 2 + 2 * kPi * 0.3)};
  const int colours[2][3] = {{9, 14, 1}, {2, 4, 3}};
  int turn = 0;
  for (auto _ : state) {
    const int* c = colours[turn];
    drawEllipse(b.console, 550, 130, 30, c[0]);
    fillArea(b.console, 550, 130, c[0], c[0]);
    drawEllipse(b.console, 550, 130, 30, c[1], slice);
    fillArea(b.console, 549, 122, c[1], c[1]);
    drawEllipse(b.console, 550, 130, 30, c[2]);
    turn ^= 1;
    benchmark::ClobberMemory();
  }
  perPixel(state, litPixels(b.console.screen));
}
BENCHMARK(BM_TakeoverPie);

constexpr std::int64_t kScreenPixels = kScreenWidth * kScreenHeight;

void BM_FillAreaScreen(benchmark::State& state) {
  Bench b;
  int colour = 1;
  for (auto _ : state) {
    fillArea(b.console, 320, 100, colour, colour);
    colour ^= 3;
    benchmark::ClobberMemory();
  }
  perPixel(state, kScreenPixels);
}
BENCHMARK(BM_FillAreaScreen);

void BM_MemsetScreen(benchmark::State& state) {
  Bench b;
  int colour = 1;
  for (auto _ : state) {
    std::memset(b.console.screen.pixels.data(), colour, b.console.screen.pixels.size());
    colour ^= 3;
    benchmark::DoNotOptimize(b.console.screen.pixels.data());
    benchmark::ClobberMemory();
  }
  perPixel(state, kScreenPixels);
}
BENCHMARK(BM_MemsetScreen);

}  // namespace
}  // namespace racetime
