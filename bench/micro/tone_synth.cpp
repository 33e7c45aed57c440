// Synthesising one second of speaker audio at 48 kHz, in the audio device's
// blocks of 512 frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "console/sound/tone_synth.h"

namespace racetime {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// One second of one tone (or of silence for frequency 0), queued afresh each
// round so that every round sounds the same.
void renderSecond(benchmark::State& state, int frequencyHz) {
  TonePlayer player;
  ToneRenderer renderer(player, kRate);
  std::vector<float> out(kBlock);
  for (auto _ : state) {
    if (frequencyHz > 0) player.tryQueue({frequencyHz, kSpeakerClock / frequencyHz, 583});  // 1.0 s
    for (int at = 0; at < kRate; at += kBlock) renderer.render(out.data(), kBlock, 0.2f);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Silence(benchmark::State& state) { renderSecond(state, 0); }
void BM_Tone400Hz(benchmark::State& state) { renderSecond(state, 400); }
void BM_Tone4100Hz(benchmark::State& state) { renderSecond(state, 4100); }
void BM_Tone32767Hz(benchmark::State& state) { renderSecond(state, 32767); }
BENCHMARK(BM_Silence)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tone400Hz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tone4100Hz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tone32767Hz)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace racetime
