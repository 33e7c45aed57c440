// The race: one pass (clock line, band steps, advances, the "Approaching" line
// and the two bars), and a whole Medium race of two sample cars, headless.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/text/text_output.h"
#include "model/car_file.h"
#include "model/race/one_race.h"
#include "model/sample_cars.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/key_script.h"
#include "stages/race/race_readouts.h"
#include "stages/race/race_road.h"
#include "system/files/record_file.h"

namespace racetime {
namespace {

CarRecord sampleCar(std::size_t index) {
  return decodeCarRecord(std::string_view(sampleCarFileBytes()).substr(index * kCarRecordLength));
}

HeadlessOptions withKeys(const std::string& script) {
  HeadlessOptions options;
  std::string error;
  parseKeyScript(script, options.keys, error);
  return options;
}

void BM_OnePass(benchmark::State& state) {
  HeadlessPlatform platform{HeadlessOptions{}};
  Console console{platform};
  Program program{console, console.files, {}};
  program.state.carScale = 1;
  program.state.car1 = sampleCar(0);
  program.state.car2 = sampleCar(1);
  setScreenMode(console, kGraphicsMode);
  setTextColour(console, 10);
  RaceState race;
  race.car1.lastBand = 7;
  race.car2.lastBand = 7;
  race.raceClock = 4;
  for (auto _ : state) {
    // Mid-race, at the same place every time: bands 4 and 5 at 4 s. The pass
    // as the race screen runs it: the clock line, the rules, the readouts.
    race.car1 = {4, 7, 300};
    race.car2 = {5, 7, 320};
    showClockLine(console, race);
    const bool goesOn = runPass(race, program.state.car1, program.state.car2, program.state.carScale);
    if (goesOn) showPassReadouts(console, race);
    benchmark::DoNotOptimize(goesOn);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OnePass);

// A folder of its own holding the sample cars as CARS.REF.
struct CarFolder {
  CarFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "racetime-bench-XXXXXX").string();
    path = ::mkdtemp(name.data());
    std::ofstream(path / "CARS.REF", std::ios::binary) << sampleCarFileBytes();
  }
  ~CarFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// From the chart to the continue key: the curve chart, the race screen, the
// countdown, every pass, the finish and, for a win, the typed line, the
// takeover and the write-back (flushed to disk).
void wholeRace(benchmark::State& state, std::size_t car1, std::size_t car2) {
  CarFolder folder;
  for (auto _ : state) {
    HeadlessPlatform platform{withKeys("xxx")};
    Console console{platform};
    console.files.folder = folder.path;
    Program program{console, console.files, {}};
    program.state.carScale = 1;
    program.state.car1Number = static_cast<std::int16_t>(car1 + 1);
    program.state.car2Number = static_cast<std::int16_t>(car2 + 1);
    program.state.car1 = sampleCar(car1);
    program.state.car2 = sampleCar(car2);
    setScreenMode(console, kGraphicsMode);
    benchmark::DoNotOptimize(runRace(program));
  }
}

// Buick Grand National against Buick Regal GS: a win, written back.
void BM_WholeMediumRace(benchmark::State& state) { wholeRace(state, 0, 1); }
BENCHMARK(BM_WholeMediumRace)->Unit(benchmark::kMillisecond);

// Buick Grand National against itself: a dead tie, no file written.
void BM_WholeMediumRaceDeadTie(benchmark::State& state) { wholeRace(state, 0, 0); }
BENCHMARK(BM_WholeMediumRaceDeadTie)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace racetime
