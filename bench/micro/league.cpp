// The league: one race by the rules alone, again and again on one thread,
// and a league of 1,000 cars (499,500 races) on one thread and on all the
// machine's cores.

#include <benchmark/benchmark.h>

#include <string_view>
#include <thread>
#include <vector>

#include "league.h"
#include "model/car_file.h"
#include "model/race/one_race.h"
#include "model/sample_cars.h"

namespace racetime {
namespace {

std::vector<CarRecord> sampleRecords() {
  std::vector<CarRecord> cars;
  const std::string_view bytes = sampleCarFileBytes();
  for (std::size_t at = 0; at + kCarRecordLength <= bytes.size(); at += kCarRecordLength)
    cars.push_back(decodeCarRecord(bytes.substr(at)));
  return cars;
}

// 1,000 cars: the sample cars over and over, each ladder slowed or hurried
// by a factor of its own (0.8 to 1.25), so that hardly two are alike.
std::vector<CarRecord> thousandCars() {
  const std::vector<CarRecord> samples = sampleRecords();
  std::vector<CarRecord> cars;
  for (std::size_t i = 0; i < 1000; ++i) {
    CarRecord car = samples[i % samples.size()];
    const float factor = 0.8f + 0.45f * static_cast<float>((i * 7919) % 1000) / 1000;
    for (std::size_t k = 0; k < 8; ++k) car.curve[k] *= factor;
    cars.push_back(car);
  }
  return cars;
}

// Races per second of one thread: every pair of the sample cars in turn, on
// the Medium scale at one pass a clock tick from noon.
void BM_OneRace(benchmark::State& state) {
  const std::vector<CarRecord> cars = sampleRecords();
  const LeagueRules rules;
  const PassClock clock = passClock(rules.startTimeOfDay, rules.passInterval, mostPasses(rules.carScale));
  std::size_t car1 = 0, car2 = 1;
  std::int64_t passes = 0;
  for (auto _ : state) {
    const RaceFinish finish = runOneRace(cars[car1], cars[car2], rules.carScale, clock);
    benchmark::DoNotOptimize(finish);
    passes += finish.passes;
    if (++car2 == cars.size()) car2 = ++car1 + 1;
    if (car2 >= cars.size()) car1 = 0, car2 = 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["passes/race"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OneRace);

// The whole league of 1,000 cars, wall time, on `threads` threads (0: the
// machine's cores).
void BM_ThousandCarLeague(benchmark::State& state) {
  const std::vector<CarRecord> cars = thousandCars();
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(runLeague(cars, LeagueRules{}, threads));
  state.SetItemsProcessed(state.iterations() * leagueRaces(1000, false));
  state.counters["threads"] = threads ? threads : std::thread::hardware_concurrency();
}
BENCHMARK(BM_ThousandCarLeague)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace racetime
