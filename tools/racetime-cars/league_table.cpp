/*
 * Ranks the tallies of a league and writes the ranking as a fixed-width table, as CSV or as JSON.
 * standingsOf pairs a tally with its record number before sorting; the writers then take the rank
 * from the place in that order and look the name up by record number, so the cars must come in
 * record order, as the tallies did. CSV and JSON share one row builder, and percentages in the
 * three outputs go through the same two-decimal text.
 */
#include "league_table.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "car_text.h"
#include "console/text/template.h"

namespace racetime {

namespace {

// The table's columns: rank, record, name, won, lost, ties, share won, best
// and average takeover; 79 columns in all.
constexpr std::size_t kRankColumns = 4, kRecordColumns = 5, kNameColumns = 25, kCountColumns = 5, kPercentColumns = 7;

// Ties count as races: 3 won, 1 lost and 1 tied give 60. The test for no races avoids 0 / 0, which
// the blank standing in standingsCsv would otherwise reach.
double wonPercent(const CarTally& tally) { return tally.races() == 0 ? 0 : 100.0 * tally.won / tally.races(); }

std::string shownPercent(double percent) { return percentText(percent) + "%"; }

struct Row {
  std::string rank, record, name, won, lost, ties, share, best, average;
};

// The heading goes through here too, so it stays aligned when a width changes.
std::string tableLine(const Row& row) {
  return padLeft(row.rank, kRankColumns) + " " + padLeft(row.record, kRecordColumns) + "  " +
         padRight(row.name, kNameColumns) + " " + padLeft(row.won, kCountColumns) + " " +
         padLeft(row.lost, kCountColumns) + " " + padLeft(row.ties, kCountColumns) + " " +
         padLeft(row.share, kPercentColumns) + " " + padLeft(row.best, kPercentColumns) + " " +
         padLeft(row.average, kPercentColumns) + "\n";
}

}  // namespace

std::vector<Standing> standingsOf(std::span<const CarTally> tallies) {
  std::vector<Standing> standings;
  standings.reserve(tallies.size());
  for (std::size_t i = 0; i < tallies.size(); ++i) standings.push_back({i + 1, tallies[i]});
  // Record numbers are unique, so no two standings compare equal and the order is fixed although
  // std::sort is not stable. Ties do not count: 5 won and 2 lost ranks above 5 won and 3 lost.
  std::sort(standings.begin(), standings.end(), [](const Standing& a, const Standing& b) {
    if (a.tally.won != b.tally.won) return a.tally.won > b.tally.won;
    if (a.tally.lost != b.tally.lost) return a.tally.lost < b.tally.lost;
    return a.record < b.record;
  });
  return standings;
}

std::string percentText(double percent) {
  Template format;
  setTemplate(format, "###.##");
  const std::string text = formatNumber(format, percent);
  // The template pads a short number with blanks on the left. For an all-blank text the search
  // gives npos, which min turns into the length, so substr returns an empty string and does not
  // throw.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string standingsTable(std::span<const Standing> standings, std::span<const CarRecord> cars) {
  // 4 + 1 + 5 + 2 + 25 + 18 + 1 = 56 blanks put SHARE right above the second WON, the percentage
  // column.
  std::string text =
      std::string(kRankColumns + 1 + kRecordColumns + 2 + kNameColumns + 3 * (1 + kCountColumns) + 1, ' ') +
      padLeft("SHARE", kPercentColumns) + "  -- TAKEOVER --\n";
  text += tableLine({"RANK", "#", "NAME", "WON", "LOST", "TIES", "WON", "BEST", "AVERAGE"});
  for (std::size_t rank = 1; rank <= standings.size(); ++rank) {
    const Standing& standing = standings[rank - 1];
    const CarTally& tally = standing.tally;
    const bool wins = tally.won > 0;
    text +=
        tableLine({std::to_string(rank), std::to_string(standing.record),
                   nameTextWithin(cars[standing.record - 1].name, kNameColumns), std::to_string(tally.won),
                   std::to_string(tally.lost), std::to_string(tally.ties), shownPercent(wonPercent(tally)),
                   wins ? shownPercent(tally.bestTakeover) : "-", wins ? shownPercent(tally.averageTakeover()) : "-"});
  }
  return text;
}

OutputRow standingRow(std::size_t rank, const Standing& standing, const CarRecord& car, TextForm form) {
  const CarTally& tally = standing.tally;
  const bool wins = tally.won > 0;
  // Through the text and back, so that the number has the table's two decimals: one win in three
  // races, 33.333..., becomes 33.33.
  const auto percent = [](double value) { return numberValue(std::strtod(percentText(value).c_str(), nullptr)); };
  OutputRow row;
  row["rank"] = rank;
  row["record"] = standing.record;
  row["name"] = form == TextForm::csv ? nameText(car.name) : nameUtf8(car.name);
  row["won"] = tally.won;
  row["lost"] = tally.lost;
  row["ties"] = tally.ties;
  row["won_percent"] = percent(wonPercent(tally));
  // The key stays in the row with a null, so the columns are the same for a car without a win.
  row["best_takeover_percent"] = wins ? percent(tally.bestTakeover) : OutputRow(nullptr);
  row["average_takeover_percent"] = wins ? percent(tally.averageTakeover()) : OutputRow(nullptr);
  return row;
}

std::string standingsCsv(std::span<const Standing> standings, std::span<const CarRecord> cars) {
  std::ostringstream text;
  // This row hands over the column names even when there are no standings. It takes a blank car
  // because record number 0 has no place in `cars`.
  RowWriter rows(text, OutputForm::csv, standingRow(1, Standing{}, CarRecord{}, TextForm::csv));
  for (std::size_t rank = 1; rank <= standings.size(); ++rank)
    rows.add(standingRow(rank, standings[rank - 1], cars[standings[rank - 1].record - 1], TextForm::csv));
  rows.end();
  return text.str();
}

std::string standingsJson(std::span<const Standing> standings, std::span<const CarRecord> cars,
                          const LeagueSettings& settings) {
  std::int64_t races = 0;
  for (const Standing& standing : standings) races += standing.tally.races();
  OutputRow league;
  league["scale"] = settings.scale;
  league["pass_rate"] = numberValue(settings.passRate);
  league["start_time"] = settings.startTime;
  league["both_ways"] = settings.bothWays;
  league["cars"] = standings.size();
  // A race stands in the tallies of both its cars: three cars meeting once have 2 races each, 6 in
  // the sum, 3 in truth.
  league["races"] = races / 2;
  std::string head = jsonText(league);
  head.pop_back();  // the object goes on with the standings
  std::ostringstream text;
  text << head << ",\"standings\":";
  RowWriter rows(text, OutputForm::json, OutputRow());
  for (std::size_t rank = 1; rank <= standings.size(); ++rank)
    rows.add(standingRow(rank, standings[rank - 1], cars[standings[rank - 1].record - 1], TextForm::json));
  // The array must be closed before the brace below closes the object whose own brace was taken
  // off.
  rows.end();
  text << "}\n";
  return text.str();
}

}  // namespace racetime
