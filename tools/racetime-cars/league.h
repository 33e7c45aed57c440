#pragma once
// A league: every car of the file against every other, each pair once (the
// lower record number as car 1) or both ways, by the race's own rules and
// pace, run without a screen. Each car's races come out as a tally.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/car_record.h"
#include "system/time/clock_tick.h"

namespace racetime {

struct LeagueRules {
  float carScale = 1;                                    // 4, 1 or 0.5: Short, Medium, Long
  Nanos passInterval = kNanosPerClockTick;               // racetime's pace: one pass a clock tick
  Nanos startTimeOfDay = 12LL * 3600 * kNanosPerSecond;  // when every race's clock starts
  bool bothWays = false;                                 // each pair twice, each car once car 1
};

// What a car's races gave it.
struct CarTally {
  int won = 0;
  int lost = 0;
  int ties = 0;
  // The takeover of its wins as each race's finish prints it (100 x lead /
  // winner's position): the largest, and the sum in units of 2^-32 percent,
  // exact and so the same in whatever order the races are added. A won race's
  // takeover is at least 100 x 0.5 / 676 (the smallest lead on the smallest
  // scale, the farthest a winner can come), a single above 2^-4, so it is a
  // whole number of those units.
  float bestTakeover = 0;
  std::uint64_t takeoverUnits = 0;

  int races() const { return won + lost + ties; }
  // The mean takeover of its wins, in percent; 0 without a win.
  double averageTakeover() const;
  bool operator==(const CarTally&) const = default;
};

// How far the league has come, for a progress line.
struct LeagueProgress {
  std::int64_t done = 0;
  std::int64_t all = 0;
  double seconds = 0;  // since the league began
};

// Races in a league of `cars` cars: every pair once, or twice both ways.
std::int64_t leagueRaces(std::int64_t cars, bool bothWays);

// A league as large as this is raced on all the machine's cores; a smaller
// one on one thread.
constexpr std::int64_t kRacesForAllCores = 20'000;

// Runs the league of `cars` (cars[i] is record i + 1) and gives each car's
// tally, in record order. `threads` 0 chooses: one for a small league, the
// machine's cores for a large one. The tallies are the same whatever the
// number of threads. `progress` is called from the calling thread about four
// times a second while the races run, and once more when all are done.
std::vector<CarTally> runLeague(std::span<const CarRecord> cars, const LeagueRules& rules, unsigned threads = 0,
                                const std::function<void(const LeagueProgress&)>& progress = {});

}  // namespace racetime
