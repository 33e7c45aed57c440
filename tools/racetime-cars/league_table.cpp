/*
 * Ranks the tallies of a league and writes the standings as a table, as CSV or as JSON. Sorting
 * comes first: each standing carries its record number along, and the writers use that number to
 * find the car's name, so they need the cars in record order, while the rank is simply the place
 * in the sorted list. The three writers share the same percentage rounding and differ in how they
 * show a car without a win.
 */
#include "league_table.h"

#include <algorithm>
#include <charconv>

#include "car_csv.h"
#include "car_text.h"
#include "console/text/template.h"

namespace racetime {

namespace {

// The table's columns: rank, record, name, won, lost, ties, share won, best
// and average takeover; 79 columns in all.
constexpr std::size_t kRankColumns = 4, kRecordColumns = 5, kNameColumns = 25, kCountColumns = 5, kPercentColumns = 7;

// The test for no races avoids dividing by zero, as in a league of one car. Ties count as races: 3
// won, 1 lost and 1 tied give 60.
double wonPercent(const CarTally& tally) { return tally.races() == 0 ? 0 : 100.0 * tally.won / tally.races(); }

std::string shownPercent(double percent) { return percentText(percent) + "%"; }

// Every cell is text already, so the heading and the cars go through the same layout and stay
// aligned.
struct Row {
  std::string rank, record, name, won, lost, ties, share, best, average;
};

std::string tableLine(const Row& row) {
  return padLeft(row.rank, kRankColumns) + " " + padLeft(row.record, kRecordColumns) + "  " +
         padRight(row.name, kNameColumns) + " " + padLeft(row.won, kCountColumns) + " " +
         padLeft(row.lost, kCountColumns) + " " + padLeft(row.ties, kCountColumns) + " " +
         padLeft(row.share, kPercentColumns) + " " + padLeft(row.best, kPercentColumns) + " " +
         padLeft(row.average, kPercentColumns) + "\n";
}

std::string shortestText(double value) {
  char text[32];
  // Without a precision, to_chars gives the fewest digits that read back as the same double, so
  // 0.1 comes out as 0.1, and always with a point whatever the locale.
  const auto [end, failure] = std::to_chars(text, text + sizeof text, value);
  return failure == std::errc() ? std::string(text, end) : "0";
}

}  // namespace

std::vector<Standing> standingsOf(std::span<const CarTally> tallies) {
  std::vector<Standing> standings;
  standings.reserve(tallies.size());
  for (std::size_t i = 0; i < tallies.size(); ++i) standings.push_back({i + 1, tallies[i]});
  // The record number settles every draw, so no two standings compare equal and the order is the
  // same on each run although std::sort is not stable.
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
  // The template pads short numbers on the left, so 5.1 arrives as blanks and 5.10; the blanks
  // would spoil a CSV or JSON value. The min turns a not-found result into the text's length,
  // which gives an empty string instead of an exception.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string standingsTable(std::span<const Standing> standings, std::span<const CarRecord> cars) {
  // The blanks fill the 56 columns before the share of races won, so SHARE stands right above the
  // second WON of the next line.
  std::string text =
      std::string(kRankColumns + 1 + kRecordColumns + 2 + kNameColumns + 3 * (1 + kCountColumns) + 1, ' ') +
      padLeft("SHARE", kPercentColumns) + "  -- TAKEOVER --\n";
  text += tableLine({"RANK", "#", "NAME", "WON", "LOST", "TIES", "WON", "BEST", "AVERAGE"});
  for (std::size_t rank = 1; rank <= standings.size(); ++rank) {
    const Standing& standing = standings[rank - 1];
    const CarTally& tally = standing.tally;
    // Separates a car with no win, which has no takeover at all, from one whose takeover is merely
    // small.
    const bool wins = tally.won > 0;
    text +=
        tableLine({std::to_string(rank), std::to_string(standing.record),
                   nameTextWithin(cars[standing.record - 1].name, kNameColumns), std::to_string(tally.won),
                   std::to_string(tally.lost), std::to_string(tally.ties), shownPercent(wonPercent(tally)),
                   wins ? shownPercent(tally.bestTakeover) : "-", wins ? shownPercent(tally.averageTakeover()) : "-"});
  }
  return text;
}

std::string standingsCsv(std::span<const Standing> standings, std::span<const CarRecord> cars) {
  std::string text = "rank,record,name,won,lost,ties,won_percent,best_takeover_percent,average_takeover_percent\n";
  for (std::size_t rank = 1; rank <= standings.size(); ++rank) {
    const Standing& standing = standings[rank - 1];
    const CarTally& tally = standing.tally;
    const bool wins = tally.won > 0;
    // The name goes in at full length, unlike in the table, and through csvCell because it is free
    // text that could hold a separator.
    text += std::to_string(rank) + "," + std::to_string(standing.record) + "," +
            csvCell(nameText(cars[standing.record - 1].name)) + "," + std::to_string(tally.won) + "," +
            std::to_string(tally.lost) + "," + std::to_string(tally.ties) + "," + percentText(wonPercent(tally)) + "," +
            (wins ? percentText(tally.bestTakeover) : "") + "," + (wins ? percentText(tally.averageTakeover()) : "") +
            "\n";
  }
  return text;
}

std::string standingsJson(std::span<const Standing> standings, std::span<const CarRecord> cars,
                          const LeagueSettings& settings) {
  std::int64_t races = 0;
  // Each race is in the tallies of both its cars, so the sum is twice the number of races and is
  // halved below: three cars raced one way sum to 6, for 3 races.
  for (const Standing& standing : standings) races += standing.tally.races();
  std::string text =
      "{\"scale\": " + jsonString(settings.scale) + ", \"passRate\": " + shortestText(settings.passRate) +
      ", \"startTime\": " + jsonString(settings.startTime) +
      ", \"bothWays\": " + (settings.bothWays ? "true" : "false") + ", \"cars\": " + std::to_string(standings.size()) +
      ", \"races\": " + std::to_string(races / 2) + ",\n \"standings\": [";
  for (std::size_t rank = 1; rank <= standings.size(); ++rank) {
    const Standing& standing = standings[rank - 1];
    const CarTally& tally = standing.tally;
    const bool wins = tally.won > 0;
    // The comma goes before each entry but the first, so none trails the last one, which JSON does
    // not allow.
    text += std::string(rank > 1 ? ",\n  " : "\n  ") + "{\"rank\": " + std::to_string(rank) +
            ", \"record\": " + std::to_string(standing.record) +
            ", \"name\": " + jsonString(nameUtf8(cars[standing.record - 1].name)) +
            ", \"won\": " + std::to_string(tally.won) + ", \"lost\": " + std::to_string(tally.lost) +
            ", \"ties\": " + std::to_string(tally.ties) + ", \"wonPercent\": " + percentText(wonPercent(tally)) +
            ", \"bestTakeoverPercent\": " + (wins ? percentText(tally.bestTakeover) : "null") +
            ", \"averageTakeoverPercent\": " + (wins ? percentText(tally.averageTakeover()) : "null") + "}";
  }
  // An empty array is closed on the line that opened it.
  text += standings.empty() ? "]}\n" : "\n ]}\n";
  return text;
}

}  // namespace racetime
