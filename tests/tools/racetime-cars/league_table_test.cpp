// The standings of a league: their order, and the table, CSV and JSON.

#include "league_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "car_check.h"
#include "car_text.h"

namespace racetime {
namespace {

// Builds a tally from plain counts. The takeovers are not checked against `won`, so a caller that
// expects a sensible average gives one percentage for each win. Without takeovers, best and sum
// keep their starting values.
CarTally tally(int won, int lost, int ties, std::vector<float> takeovers = {}) {
  CarTally t;
  t.won = won;
  t.lost = lost;
  t.ties = ties;
  for (const float takeover : takeovers) {
    t.bestTakeover = std::max(t.bestTakeover, takeover);
    // The sum is kept in whole units of 2^-32 percent, so 0.5 adds 2147483648. Integers add up
    // exactly, whatever the order of the takeovers.
    t.takeoverUnits += static_cast<std::uint64_t>(std::ldexp(takeover, 32));
  }
  return t;
}

CarRecord named(const std::string& name) {
  CarRecord car;
  car.name = name;
  // Pads with blanks to 25 characters; a longer name would be cut there.
  car.name.resize(25, ' ');
  return car;
}

std::vector<std::size_t> recordsOf(const std::vector<Standing>& standings) {
  std::vector<std::size_t> records;
  for (const Standing& s : standings) records.push_back(s.record);
  return records;
}

TEST(LeagueTable, RankedByWonThenFewerLostThenRecordNumber) {
  const std::vector<CarTally> tallies = {tally(2, 3, 1), tally(4, 2, 0), tally(2, 2, 2),
                                         tally(4, 2, 0), tally(0, 6, 0), tally(2, 2, 2)};
  // Records 2 and 4 both have 4 won and 2 lost, so the lower number goes first. Records 3, 6 and 1
  // all won 2, but record 1 lost 3 and so comes after the other two.
  EXPECT_EQ(recordsOf(standingsOf(tallies)), (std::vector<std::size_t>{2, 4, 3, 6, 1, 5}));
  EXPECT_TRUE(standingsOf({}).empty());
}

TEST(LeagueTable, PercentagesHaveTwoDecimalsAsTheFinishPrintsThem) {
  // 0.625 is exact in binary, a true half at the third decimal. It must go up to 0.63, where
  // rounding halves to even would give 0.62.
  const struct {
    double percent;
    const char* text;
  } cases[] = {{0, "0.00"},     {0.5, "0.50"},   {5, "5.00"},    {600.0f / 27, "22.22"},
               {62.5, "62.50"}, {0.625, "0.63"}, {100, "100.00"}};
  for (const auto& c : cases) EXPECT_EQ(percentText(c.percent), c.text) << c.percent;
}

// Record numbers start at 1, so record n is the element at n - 1, here and in `kTallies`.
const std::vector<CarRecord> kCars = {named("Alpha"), named("Bravo"), named("Charlie")};
// Three cars, both ways: Bravo won its four races, Alpha one, and Alpha and
// Charlie tied once.
const std::vector<CarTally> kTallies = {tally(1, 2, 1, {25}), tally(4, 0, 0, {50, 12.5f, 25, 0.5f}), tally(0, 3, 1)};

TEST(LeagueTable, TheTableForTheTerminal) {
  // A tie counts as a race but not as a win: Alpha's share is 1 of 4, 25%. Bravo's average is (50
  // + 12.5 + 25 + 0.5) / 4 = 22. Charlie never won, so its takeovers show as hyphens, not as zero.
  EXPECT_EQ(standingsTable(standingsOf(kTallies), kCars),
            "                                                          SHARE  -- TAKEOVER --\n"
            "RANK     #  NAME                        WON  LOST  TIES     WON    BEST AVERAGE\n"
            "   1     2  Bravo                         4     0     0 100.00%  50.00%  22.00%\n"
            "   2     1  Alpha                         1     2     1  25.00%  25.00%  25.00%\n"
            "   3     3  Charlie                       0     3     1   0.00%       -       -\n");
}

TEST(LeagueTable, TheTableFitsEightyColumnsAtItsWidest) {
  // The most cars a league races, both ways: five-digit ranks, records and
  // counts, and names of control bytes, each shown in four columns.
  const std::vector<CarRecord> cars(kReachableRecords, named(std::string(25, '\x01')));
  std::vector<Standing> standings;
  for (std::size_t record = 1; record <= cars.size(); ++record)
    standings.push_back({record, tally(65534, 0, 0, {99.99f})});
  std::istringstream lines(standingsTable(standings, cars));
  std::size_t widest = 0;
  // Measured in columns shown, not in bytes, because a control byte takes one byte but four
  // columns.
  for (std::string line; std::getline(lines, line);) widest = std::max(widest, displayColumns(line));
  EXPECT_EQ(widest, 80u);
}

TEST(LeagueTable, TheStandingsAsCsv) {
  std::vector<CarRecord> cars = kCars;
  // The comma and the quotes force a quoted field with its inner quotes doubled.
  cars[0] = named("Alpha, \"the first\"");
  // Without a win both takeover fields stay empty, though the share is still 0.
  EXPECT_EQ(standingsCsv(standingsOf(kTallies), cars),
            "rank,record,name,won,lost,ties,won_percent,best_takeover_percent,average_takeover_percent\n"
            "1,2,Bravo,4,0,0,100,50,22\n"
            "2,1,\"Alpha, \"\"the first\"\"\",1,2,1,25,25,25\n"
            "3,3,Charlie,0,3,1,0,,\n");
}

TEST(LeagueTable, TheStandingsAsJson) {
  // Three cars make three pairs, so six races both ways. The tallies agree: 5 won plus 2 ties, two
  // to a tied race.
  EXPECT_EQ(standingsJson(standingsOf(kTallies), kCars, {"long", 2.5, "23:59:58", true}),
            "{\"scale\":\"long\",\"pass_rate\":2.5,\"start_time\":\"23:59:58\",\"both_ways\":true,\"cars\":3,"
            "\"races\":6,\"standings\":[\n"
            "{\"rank\":1,\"record\":2,\"name\":\"Bravo\",\"won\":4,\"lost\":0,\"ties\":0,\"won_percent\":100,"
            "\"best_takeover_percent\":50,\"average_takeover_percent\":22},\n"
            "{\"rank\":2,\"record\":1,\"name\":\"Alpha\",\"won\":1,\"lost\":2,\"ties\":1,\"won_percent\":25,"
            "\"best_takeover_percent\":25,\"average_takeover_percent\":25},\n"
            "{\"rank\":3,\"record\":3,\"name\":\"Charlie\",\"won\":0,\"lost\":3,\"ties\":1,\"won_percent\":0,"
            "\"best_takeover_percent\":null,\"average_takeover_percent\":null}\n"
            "]}\n");
}

TEST(LeagueTable, TheCsvAndTheJsonNameTheFieldsAlike) {
  // The leader is record 2, hence `kCars[1]` below.
  const Standing standing = standingsOf(kTallies).front();
  const OutputRow csv = standingRow(1, standing, kCars[1], TextForm::csv);
  const OutputRow json = standingRow(1, standing, kCars[1], TextForm::json);
  std::vector<std::string> csvNames, jsonNames;
  for (auto field = csv.begin(); field != csv.end(); ++field) csvNames.push_back(field.key());
  for (auto field = json.begin(); field != json.end(); ++field) jsonNames.push_back(field.key());
  EXPECT_EQ(csvNames, jsonNames);
  // With no standings the CSV is its header line alone.
  EXPECT_EQ(csvHeaderLine(csv), standingsCsv({}, {}));
}

}  // namespace
}  // namespace racetime
