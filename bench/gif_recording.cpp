// The cost of recording a whole headless run as a GIF, against the run's own
// time (the virtual time it represents: what the run takes in the window),
// and the file's size. Each iteration runs the whole program; the plain run
// without recording is measured beside it and taken off.
//   recording_ms    the time recording adds to one run
//   share_of_run    recording_ms as a share of the run's own time
//   run_seconds     the run's own time
//   gif_bytes       the size of the recording

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/main_flow.h"
#include "platform/gif_writer.h"
#include "platform/headless/headless_platform.h"

namespace racetime {
namespace {

// The title, sample cars 1 and 2 chosen from a fresh car file, the chart, a
// Medium race (the car scale the title sets), its result, the list again, E.
constexpr const char* kRunKeys = "S1{Enter}S2{Enter}xxxE";

struct RunResult {
  double wallSeconds = 0;
  double runSeconds = 0;
};

RunResult runOnce(const std::filesystem::path& gif, int scale) {
  HeadlessOptions options;
  std::string error;
  parseKeyScript(kRunKeys, options.keys, error);
  if (!gif.empty()) {
    options.recording.path = gif;
    options.recording.scale = scale;
  }
  const auto start = std::chrono::steady_clock::now();
  HeadlessPlatform platform(std::move(options));
  runProgram(platform, kNanosPerClockTick);
  const auto stop = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(stop - start).count(), static_cast<double>(platform.now()) / 1e9};
}

// A folder of its own, the working folder while the benchmark runs.
struct BenchFolder {
  BenchFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "racetime-bench-XXXXXX").string();
    path = ::mkdtemp(name.data());
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~BenchFolder() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path, old;
};

void BM_RecordWholeRun(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  BenchFolder folder;
  const std::filesystem::path gif = folder.path / "run.gif";
  runOnce({}, 0);  // makes the car file
  double plain = 1e9, recorded = 1e9, runSeconds = 0;
  for (auto _ : state) {
    recorded = std::min(recorded, runOnce(gif, scale).wallSeconds);
    state.PauseTiming();
    const RunResult without = runOnce({}, 0);
    plain = std::min(plain, without.wallSeconds);
    runSeconds = without.runSeconds;
    state.ResumeTiming();
  }
  const double cost = std::max(recorded - plain, 0.0);
  state.counters["recording_ms"] = cost * 1e3;
  state.counters["share_of_run"] = cost / runSeconds;
  state.counters["run_seconds"] = runSeconds;
  state.counters["gif_bytes"] = static_cast<double>(std::filesystem::file_size(gif));
}
BENCHMARK(BM_RecordWholeRun)->ArgName("scale")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2);

// The worst single frame: every pixel changed, in a pattern LZW compresses
// badly (the cost of a frame grows with what it cannot compress).
void BM_FullScreenFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  BenchFolder folder;
  std::string error;
  auto recording = GifWriter::start(folder.path / "frames.gif", scale, error);
  Screen screens[2];
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    screens[0].pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640 * 3) % 16);
    screens[1].pixels[i] = static_cast<std::uint8_t>((i * 5 + i / 640 * 11 + 1) % 16);
  }
  Nanos moment = 0;
  for (auto _ : state) {
    moment += 50 * kNanosPerMilli;
    if (!recording->present(screens[(moment / (50 * kNanosPerMilli)) % 2], moment, error))
      state.SkipWithError(error.c_str());
  }
  recording->finish(moment, error);
}
BENCHMARK(BM_FullScreenFrame)->ArgName("scale")->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace racetime
