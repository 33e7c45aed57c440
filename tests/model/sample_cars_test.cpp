/*
 * Checks the built-in sample cars against the published figures in the CSV file and against the
 * car file format. publishedFigures() reads the rows, and the tests pair row i with
 * sampleCars()[i], so both must have the same length and order. Names, codes and ladders are
 * compared first; the last test then decodes the bytes of sampleCarFileBytes() record by record
 * and encodes them again.
 */
#include "model/sample_cars.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/car_record.h"

namespace racetime {
namespace {

// One row of the published figures; 0 = no time given.
struct Published {
  std::string name;
  std::string transmission;
  std::map<int, float> seconds;  // by speed in mph
};

// An empty cell leaves its speed out of the map, so count() tells whether a time was published.
// The times are read as float, like the ladders, which allows exact compares. The year in cells[1]
// is not kept.
std::vector<Published> publishedFigures() {
  std::ifstream in(std::string(RACETIME_SOURCE_DIR) + "/data/sample-cars.csv");
  std::vector<Published> rows;
  std::string line;
  std::getline(in, line);  // name,year,transmission,t30,t45,t60,t75,t100,source
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cellStream(line);
    for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
    Published row{cells[0], cells[2], {}};
    const int speeds[] = {30, 45, 60, 75, 100};
    for (int i = 0; i < 5; ++i)
      if (!cells[3 + i].empty()) row.seconds[speeds[i]] = std::stof(cells[3 + i]);
    rows.push_back(row);
  }
  return rows;
}

int rungSpeed(std::size_t index) { return 30 + 10 * static_cast<int>(index); }

TEST(SampleCars, OneCarPerPublishedRowWithAFittingNameAndCode) {
  const std::vector<Published> rows = publishedFigures();
  // Fatal, so a file that did not open, or a table of another length, stops the test before the
  // loop indexes both.
  ASSERT_EQ(rows.size(), 26u);
  ASSERT_EQ(sampleCars().size(), rows.size());
  // The car file's transmission codes and the gearboxes they stand for.
  // clang-format off
  const std::map<std::string, float> codes = {
      {"6-speed manual", 1},    {"5-speed manual", 2},    {"4-speed manual", 3},   {"3-speed manual", 4},
      {"5-speed automatic", 5}, {"4-speed automatic", 6}, {"3-speed automatic", 7},
  };
  // clang-format on
  std::set<std::string> names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SampleCar& car = sampleCars()[i];
    SCOPED_TRACE(rows[i].name);
    const std::string name = car.name;
    EXPECT_LE(name.size(), 25u);
    EXPECT_FALSE(name.empty());
    // Printable ASCII only. A byte above 127 fails whether char is signed, when it is negative, or
    // unsigned.
    for (const char c : name) EXPECT_TRUE(c >= 32 && c <= 126);
    EXPECT_TRUE(names.insert(name).second) << "two cars named " << name;
    // Drops a note in brackets after the gearbox; with no " (" find gives npos and the whole text
    // is kept. An unlisted gearbox makes at() throw, which fails the test.
    EXPECT_EQ(car.transCode, codes.at(rows[i].transmission.substr(0, rows[i].transmission.find(" ("))));
  }
  EXPECT_TRUE(names.count("Chevy Corvette Z06 2002") && names.count("Chevy Corvette Z06 2006"))
      << "two cars of one name get their year";
}

TEST(SampleCars, LaddersKeepThePublishedTimesAndGrowWithSpeed) {
  const std::vector<Published> rows = publishedFigures();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SampleCar& car = sampleCars()[i];
    SCOPED_TRACE(rows[i].name);
    // The map is ordered by speed, so its last key is the highest published speed. The row must
    // have at least one time.
    const int highest = rows[i].seconds.rbegin()->first;
    float previous = 0;
    for (std::size_t k = 0; k < car.curve.size(); ++k) {
      const int speed = rungSpeed(k);
      const float seconds = car.curve[k];
      if (rows[i].seconds.count(speed)) {
        EXPECT_EQ(seconds, rows[i].seconds.at(speed)) << speed << " mph";
      }
      // Past the highest published speed only 70 and 80 mph are still derived. For a car published
      // up to 60 mph, those two must go on growing, while 90 and 100 mph must be 0.
      if (speed > highest && speed != 70 && speed != 80) {
        EXPECT_EQ(seconds, 0.0f) << speed << " mph is past the published figures";
        continue;
      }
      EXPECT_GT(seconds, previous) << speed << " mph";
      previous = seconds;
    }
  }
}

TEST(SampleCars, DerivedRungsWorkedByHand) {
  // Civic: the cubic between 30 and 45 mph. Yugo: the parabola through its
  // 30, 45 and 60 mph times, past its last one.
  struct Case {
    const char* name;
    int speed;
    float seconds;
  };
  const Case cases[] = {
      {"Honda Civic Touring", 40, 3.95f}, {"Yugo GVL", 70, 21.56f}, {"Yugo GVL", 80, 29.19f}, {"Yugo GVL", 90, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    for (const SampleCar& car : sampleCars()) {
      if (std::string(car.name) != c.name) continue;
      found = true;
      // 40 mph is index (40 - 30) / 10 = 1. The compare is exact, so a value merely close to 3.95
      // would fail.
      EXPECT_EQ(car.curve[(c.speed - 30) / 10], c.seconds) << c.speed << " mph";
    }
    // Without this a name missing from the table would skip the compare and let the case pass.
    EXPECT_TRUE(found);
  }
}

TEST(SampleCars, FileBytesAreTheCarsAsRecordsWithNoWinsOrLosses) {
  const std::string bytes = sampleCarFileBytes();
  // 116 is the 25-byte name plus 13 fields of 7 bytes.
  ASSERT_EQ(bytes.size(), sampleCars().size() * 116);
  for (std::size_t i = 0; i < sampleCars().size(); ++i) {
    const SampleCar& sample = sampleCars()[i];
    const std::string record = bytes.substr(i * 116, 116);
    const CarRecord car = decodeCarRecord(record);
    std::string name = sample.name;
    name.resize(25, ' ');
    EXPECT_EQ(car.name, name);
    // A sample car gives eight rungs, 30 to 100 mph, while a record has ten curve values; the last
    // two must be 0.
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(car.curve[k], sample.curve[k]);
    EXPECT_EQ(car.curve[8], 0.0f);
    EXPECT_EQ(car.curve[9], 0.0f);
    EXPECT_EQ(car.transCode, sample.transCode);
    EXPECT_EQ(car.won, 0.0f);
    EXPECT_EQ(car.lost, 0.0f);
    EXPECT_EQ(encodeCarRecord(car), record) << "written in the program's own form";
  }
}

}  // namespace
}  // namespace racetime
