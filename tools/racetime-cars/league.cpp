/*
 * Races the cars pair by pair through the race model, on one or more threads, and adds up a tally
 * for each car. Workers draw rows from a shared atomic counter and write to tallies of their own,
 * so the races themselves take no lock, and the parts are merged after the workers are joined.
 * Meanwhile the calling thread waits on a condition variable, waking at intervals to report the
 * atomic count of races done. Counts and takeover sums are integers, so the order in which rows
 * are taken cannot change the result.
 */
#include "league.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "model/race/one_race.h"

namespace racetime {

namespace {

constexpr int kTakeoverUnitBits = 32;
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

void countRace(const RaceFinish& finish, CarTally& car1, CarTally& car2) {
  if (finish.outcome == RaceOutcome::deadTie) {
    ++car1.ties;
    ++car2.ties;
    return;
  }
  const bool car1Won = finish.outcome == RaceOutcome::car1Won;
  CarTally& winner = car1Won ? car1 : car2;
  CarTally& loser = car1Won ? car2 : car1;
  ++winner.won;
  ++loser.lost;
  const float takeover = takeoverPercent(finish.lead, finish.winnerPosition);
  winner.bestTakeover = std::max(winner.bestTakeover, takeover);
  // Scaling by a power of two is exact in a double, so a takeover of 22.5 adds exactly 22.5 x
  // 2^32; a floating-point sum could round differently with the order of the races.
  winner.takeoverUnits += static_cast<std::uint64_t>(std::ldexp(static_cast<double>(takeover), kTakeoverUnitBits));
}

// The races of one car as car 1: against every later car, or every other
// car both ways; each thread takes one such row at a time.
struct League {
  std::span<const CarRecord> cars;
  const LeagueRules& rules;
  PassClock clock;
  std::atomic<std::size_t> nextRow{0};
  std::atomic<std::int64_t> racesDone{0};

  void race(std::size_t car1, std::size_t car2, std::vector<CarTally>& tallies) const {
    const RaceFinish finish = runOneRace(cars[car1], cars[car2], rules.carScale, clock);
    countRace(finish, tallies[car1], tallies[car2]);
  }

  void raceRows(std::vector<CarTally>& tallies) {
    // The atomic increment gives each row to one thread only. With four cars raced one way the
    // rows hold 3, 2, 1 and 0 races, so drawing them singly evens out the work.
    for (std::size_t row = nextRow++; row < cars.size(); row = nextRow++) {
      for (std::size_t other = rules.bothWays ? 0 : row + 1; other < cars.size(); ++other)
        if (other != row) race(row, other, tallies);
      racesDone += static_cast<std::int64_t>(rules.bothWays ? cars.size() - 1 : cars.size() - 1 - row);
    }
  }
};

}  // namespace

double CarTally::averageTakeover() const {
  if (won == 0) return 0;
  return std::ldexp(static_cast<double>(takeoverUnits), -kTakeoverUnitBits) / won;
}

std::int64_t leagueRaces(std::int64_t cars, bool bothWays) {
  if (cars < 2) return 0;
  // The product of two neighbouring numbers is even, so halving loses nothing: 5 cars give 20
  // races both ways, 10 one way.
  return cars * (cars - 1) / (bothWays ? 1 : 2);
}

std::vector<CarTally> runLeague(std::span<const CarRecord> cars, const LeagueRules& rules, unsigned threads,
                                const std::function<void(const LeagueProgress&)>& progress) {
  const std::int64_t all = leagueRaces(static_cast<std::int64_t>(cars.size()), rules.bothWays);
  if (threads == 0) threads = all >= kRacesForAllCores ? std::max(1u, std::thread::hardware_concurrency()) : 1;
  // More threads than rows would find no work; the inner 1 keeps one thread even for an empty
  // league.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(cars.size(), 1)));

  League league{cars, rules, passClock(rules.startTimeOfDay, rules.passInterval, mostPasses(rules.carScale))};
  std::vector<std::vector<CarTally>> tallies(threads, std::vector<CarTally>(cars.size()));
  std::mutex mutex;
  std::condition_variable allDone;
  unsigned finished = 0;
  const auto began = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        league.raceRows(tallies[t]);
        const std::lock_guard lock(mutex);
        ++finished;
        allDone.notify_one();
      });
    const auto tell = [&] {
      if (progress)
        progress({league.racesDone.load(), all,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()});
    };
    // Declared after the workers, so it is released before their destructors join them; if
    // progress throws, they can still take the mutex and finish.
    std::unique_lock lock(mutex);
    while (!allDone.wait_for(lock, kProgressEvery, [&] { return finished == threads; })) tell();
    tell();  // all done
  }

  std::vector<CarTally> total(cars.size());
  for (const std::vector<CarTally>& part : tallies)
    for (std::size_t i = 0; i < cars.size(); ++i) {
      total[i].won += part[i].won;
      total[i].lost += part[i].lost;
      total[i].ties += part[i].ties;
      total[i].bestTakeover = std::max(total[i].bestTakeover, part[i].bestTakeover);
      total[i].takeoverUnits += part[i].takeoverUnits;
    }
  return total;
}

}  // namespace racetime
