#pragma once
// The standings of a league: every car ranked by races won, then by fewer
// lost, then by record number; as a table for the terminal (80 columns), as
// CSV or as JSON.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "league.h"
#include "model/car_record.h"
#include "output_rows.h"

namespace racetime {

struct Standing {
  std::size_t record = 0;  // from 1
  CarTally tally;
};

// The cars' tallies (tallies[i] is record i + 1's) in the order of the
// standings.
std::vector<Standing> standingsOf(std::span<const CarTally> tallies);

// What the league was, for the JSON.
struct LeagueSettings {
  std::string scale;  // "short", "medium", "long"
  double passRate = 1;
  std::string startTime;  // HH:MM:SS
  bool bothWays = false;
};

// A percentage with two decimals as the race's finish prints them ("22.22",
// "100.00").
std::string percentText(double percent);

// One line a car under a two-line heading: rank, record number, name (as
// `list` shows it, cut to 25 columns), won, lost, ties, the share of its races
// won, the best and the average takeover of its wins ("-" without a win).
std::string standingsTable(std::span<const Standing> standings, std::span<const CarRecord> cars);

// A car's standing as the CSV and the JSON give it: rank, record, name, won,
// lost, ties, won_percent, best_takeover_percent, average_takeover_percent;
// percentages without the sign, null without a win.
OutputRow standingRow(std::size_t rank, const Standing& standing, const CarRecord& car, TextForm form);

// A header row, then one row a car.
std::string standingsCsv(std::span<const Standing> standings, std::span<const CarRecord> cars);

// An object with the league's settings (scale, pass_rate, start_time,
// both_ways), its count of cars and races, and the standings as an array.
std::string standingsJson(std::span<const Standing> standings, std::span<const CarRecord> cars,
                          const LeagueSettings& settings);

}  // namespace racetime
