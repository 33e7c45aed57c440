// The league: one race by the rules alone, again and again on one thread,
// against its floor, the same race as one plain loop written out here; and a
// league of 1,000 cars (499,500 races) on one thread and on all the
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

// Races per second of one thread, each race run by `race` (the league's or
// the floor's): every pair of the sample cars in turn, on the Medium scale at
// one pass a clock tick from noon.
template <typename Race>
void racePairs(benchmark::State& state, const Race& race) {
  const std::vector<CarRecord> cars = sampleRecords();
  const LeagueRules rules;
  const PassClock clock = passClock(rules.startTimeOfDay, rules.passInterval, mostPasses(rules.carScale));
  std::size_t car1 = 0, car2 = 1;
  std::int64_t passes = 0;
  for (auto _ : state) {
    const RaceFinish finish = race(cars[car1], cars[car2], rules.carScale, clock);
    benchmark::DoNotOptimize(finish);
    passes += finish.passes;
    if (++car2 == cars.size()) car2 = ++car1 + 1;
    if (car2 >= cars.size()) car1 = 0, car2 = 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["passes/race"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
}

const auto kLeagueRace = [](const CarRecord& car1, const CarRecord& car2, float carScale, const PassClock& clock) {
  return runOneRace(car1, car2, carScale, clock);
};

void BM_OneRace(benchmark::State& state) { racePairs(state, kLeagueRace); }
BENCHMARK(BM_OneRace);

// The floor: the race's rules as one plain loop over values of its own, each
// pass's clock read from the table worked out ahead (a race never runs past
// it), the result decided as the league decides it.
RaceFinish plainLoopRace(const CarRecord& car1, const CarRecord& car2, float carScale, const PassClock& clock) {
  const float* curve1 = car1.curve.data();
  const float* curve2 = car2.curve.data();
  const float last1 = curve1[6] == 0 ? 7.0f : curve1[7] == 0 ? 8.0f : 9.0f;
  const float last2 = curve2[6] == 0 ? 7.0f : curve2[7] == 0 ? 8.0f : 9.0f;
  float band1 = 1, band2 = 1, position1 = 0, position2 = 0;
  int passes = 0;
  int endReason = 0;
  for (;;) {
    const float raceClock = clock.raceClocks[static_cast<std::size_t>(passes++)];
    const int rung1 = static_cast<int>(band1);
    const int rung2 = static_cast<int>(band2);
    if (rung1 >= 1 && rung1 <= 8 && curve1[rung1 - 1] < raceClock) band1 += 1;
    if (rung2 >= 1 && rung2 <= 8 && curve2[rung2 - 1] < raceClock) band2 += 1;
    if (band1 == last1 || band2 == last2) {
      endReason = 1;
      break;
    }
    position1 += carScale * band1;
    position2 += carScale * band2;
    if (position1 > 640 || position2 > 640) {
      endReason = 2;
      break;
    }
  }
  RaceFinish finish;
  finish.passes = passes;
  finish.race.endReason = endReason;
  finish.race.raceClock = clock.raceClocks[static_cast<std::size_t>(passes - 1)];
  finish.race.car1 = {band1, last1, position1};
  finish.race.car2 = {band2, last2, position2};
  if (position1 == position2) return finish;
  const bool car1Won = position2 < position1;
  finish.outcome = car1Won ? RaceOutcome::car1Won : RaceOutcome::car2Won;
  finish.winnerPosition = car1Won ? position1 : position2;
  finish.lead = finish.winnerPosition - (car1Won ? position2 : position1);
  finish.takeoverShare = finish.lead / finish.winnerPosition;
  return finish;
}

bool sameFinish(const RaceFinish& a, const RaceFinish& b) {
  const auto sameRun = [](const CarRun& x, const CarRun& y) {
    return x.speedBand == y.speedBand && x.lastBand == y.lastBand && x.position == y.position;
  };
  return a.passes == b.passes && a.outcome == b.outcome && a.race.endReason == b.race.endReason &&
         a.race.raceClock == b.race.raceClock && sameRun(a.race.car1, b.race.car1) &&
         sameRun(a.race.car2, b.race.car2) && a.lead == b.lead && a.winnerPosition == b.winnerPosition &&
         a.takeoverShare == b.takeoverShare;
}

// The floor's races per second. First each of the 1,000 cars is raced both
// ways against each sample car on every scale and checked to give the
// league's result, so that the floor runs the same races.
void BM_PlainLoopRace(benchmark::State& state) {
  const std::vector<CarRecord> samples = sampleRecords();
  for (const float carScale : {4.0f, 1.0f, 0.5f}) {
    const LeagueRules rules{.carScale = carScale};
    const PassClock clock = passClock(rules.startTimeOfDay, rules.passInterval, mostPasses(carScale));
    for (const CarRecord& a : thousandCars())
      for (const CarRecord& b : samples)
        if (!sameFinish(plainLoopRace(a, b, carScale, clock), kLeagueRace(a, b, carScale, clock)) ||
            !sameFinish(plainLoopRace(b, a, carScale, clock), kLeagueRace(b, a, carScale, clock))) {
          state.SkipWithError("the floor's race differs from the league's");
          return;
        }
  }
  racePairs(state, [](const CarRecord& car1, const CarRecord& car2, float carScale, const PassClock& clock) {
    return plainLoopRace(car1, car2, carScale, clock);
  });
}
BENCHMARK(BM_PlainLoopRace);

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
