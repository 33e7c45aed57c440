// The league on threads of its own (also built under ThreadSanitizer): the
// tallies are the same on any number of threads, and the progress is told
// from the calling thread while they run.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "league.h"

namespace racetime {
namespace {

// `count` cars, each ladder a factor of its own away from a plain one, so
// that hardly two are alike and the races end in every way.
std::vector<CarRecord> manyCars(std::size_t count) {
  const std::array<float, kCurveValues> plain = {2.4f, 3.3f, 4.4f, 5.8f, 7.6f, 9.7f, 12.5f, 16, 0, 0};
  std::vector<CarRecord> cars(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float factor = 0.8f + 0.45f * static_cast<float>((i * 7919) % 1000) / 1000;
    for (std::size_t k = 0; k < 8; ++k) cars[i].curve[k] = plain[k] * factor;
    if (i % 3 == 0) cars[i].curve[6] = cars[i].curve[7] = 0;  // no data past 80 mph
    if (i % 5 == 0) cars[i].curve[7] = 0;                     // none past 90 mph
  }
  return cars;
}

TEST(LeagueThreads, TheTalliesAreTheSameOnAnyNumberOfThreads) {
  const std::vector<CarRecord> cars = manyCars(300);
  LeagueRules rules;
  rules.bothWays = true;
  const std::vector<CarTally> one = runLeague(cars, rules, 1);
  for (const unsigned threads : {2u, 3u, 8u, 0u}) EXPECT_EQ(runLeague(cars, rules, threads), one) << threads;
  int won = 0, ties = 0;
  for (const CarTally& tally : one) {
    won += tally.won;
    ties += tally.ties;
  }
  EXPECT_GT(won, 0);
  EXPECT_GT(ties, 0);
}

TEST(LeagueThreads, TheProgressComesFromTheCallingThread) {
  const std::vector<CarRecord> cars = manyCars(400);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<LeagueProgress> told;
  bool elsewhere = false;
  runLeague(cars, LeagueRules{}, 4, [&](const LeagueProgress& progress) {
    elsewhere |= std::this_thread::get_id() != caller;
    told.push_back(progress);
  });
  EXPECT_FALSE(elsewhere);
  ASSERT_FALSE(told.empty());
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_GE(told[i].done, told[i - 1].done);
    EXPECT_GE(told[i].seconds, told[i - 1].seconds);
  }
  for (const LeagueProgress& progress : told) EXPECT_EQ(progress.all, leagueRaces(400, false));
  EXPECT_EQ(told.back().done, told.back().all) << "the last word: all done";
}

}  // namespace
}  // namespace racetime
