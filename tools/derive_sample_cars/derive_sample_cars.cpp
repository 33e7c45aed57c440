// Derives the sample cars' 30-to-100 mph ladders from published acceleration
// times and writes them as rows of the program's sample-car table. Run by the
// build:
//
//   derive_sample_cars data/sample-cars.csv OUT.inc
//
// The input has the columns name, year, transmission, source and one column
// tNN per published speed NN (mph) with the seconds from standstill; an empty
// cell means the source gives no time for that speed.
//
// A car's ladder: see model/ladder_derivation.h, shared with the car editor.
//
// Names longer than the car file's 25 bytes are shortened by a fixed table;
// two cars of one name get their year. Gearboxes are named "N-speed manual"
// or "N-speed automatic" (the real one, where the car file has no code for
// it, in brackets) and become the codes 1 to 7.

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/car_record.h"
#include "model/ladder_derivation.h"

namespace {

using racetime::deriveLadder;
using racetime::kLadderRungs;
using racetime::kNameBytes;
using racetime::PublishedTime;

// Names that do not fit the name field, and what the list shows instead.
const std::map<std::string, std::string> kShortNames = {
    {"Buick Regal Grand National", "Buick Grand National"},
    {"Toyota Tacoma TRD Off-Road", "Toyota Tacoma TRD Off-Rd"},
    {"Bugatti Veyron Super Sport", "Bugatti Veyron SS"},
    {"Chevrolet Corvette Z06 2002", "Chevy Corvette Z06 2002"},
    {"Chevrolet Corvette Z06 2006", "Chevy Corvette Z06 2006"},
};

// Transmission codes of the car file: 6- to 3-speed manuals are 1 to 4,
// 5- to 3-speed automatics 5 to 7.
// clang-format off
const std::map<std::string, int> kTransmissionCodes = {
    {"6-speed manual", 1},    {"5-speed manual", 2},    {"4-speed manual", 3},   {"3-speed manual", 4},
    {"5-speed automatic", 5}, {"4-speed automatic", 6}, {"3-speed automatic", 7},
};
// clang-format on

struct Car {
  std::string name;
  std::string year;
  int transCode = 0;
  std::vector<PublishedTime> published;  // by speed
  std::string source;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::vector<std::string> splitCsvLine(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<Car> readCars(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::string line;
  if (!std::getline(in, line)) fail(path + ": no header");
  const std::vector<std::string> header = splitCsvLine(line);
  std::map<std::string, std::size_t> column;
  std::vector<std::pair<double, std::size_t>> speedColumns;
  for (std::size_t i = 0; i < header.size(); ++i) {
    column[header[i]] = i;
    const std::string& name = header[i];
    if (name.size() > 1 && name[0] == 't' && name.find_first_not_of("0123456789", 1) == std::string::npos)
      speedColumns.emplace_back(std::stod(name.substr(1)), i);
  }
  for (const char* name : {"name", "year", "transmission", "source"})
    if (!column.count(name)) fail(path + ": no column " + name);
  std::sort(speedColumns.begin(), speedColumns.end());

  std::vector<Car> cars;
  for (int lineNumber = 2; std::getline(in, line); ++lineNumber) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> cells = splitCsvLine(line);
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    if (cells.size() != header.size()) fail(where + "wrong number of cells");
    Car car;
    car.name = cells[column["name"]];
    car.year = cells[column["year"]];
    car.source = cells[column["source"]];
    const std::string& transmission = cells[column["transmission"]];
    const auto code = kTransmissionCodes.find(transmission.substr(0, transmission.find(" (")));
    if (code == kTransmissionCodes.end()) fail(where + "no code for the transmission " + transmission);
    car.transCode = code->second;
    for (const auto& [speed, index] : speedColumns)
      if (!cells[index].empty()) car.published.push_back({speed, std::stod(cells[index])});
    try {
      deriveLadder(car.published);
    } catch (const std::invalid_argument& e) {
      fail(where + e.what());
    }
    cars.push_back(std::move(car));
  }
  return cars;
}

// The names as listed: the year added where two cars share a name, then
// shortened where still too long.
void nameCars(std::vector<Car>& cars) {
  std::map<std::string, int> uses;
  for (const Car& car : cars) ++uses[car.name];
  for (Car& car : cars) {
    if (uses[car.name] > 1) car.name += " " + car.year;
    if (car.name.size() > std::size_t{kNameBytes}) {
      const auto shorter = kShortNames.find(car.name);
      if (shorter == kShortNames.end()) fail("no short name for " + car.name + " (over 25 bytes)");
      car.name = shorter->second;
    }
    if (car.name.size() > std::size_t{kNameBytes}) fail("short name too long: " + car.name);
  }
  for (std::size_t i = 0; i < cars.size(); ++i)
    for (std::size_t j = i + 1; j < cars.size(); ++j)
      if (cars[i].name == cars[j].name) fail("two cars named " + cars[i].name);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string table(std::vector<Car> cars) {
  nameCars(cars);
  std::ostringstream out;
  out << "// Made by derive_sample_cars from data/sample-cars.csv; the build remakes it.\n";
  for (const Car& car : cars) {
    out << "    {" << quoted(car.name) << ", " << car.transCode << ", {";
    const std::array<double, kLadderRungs> rungs = deriveLadder(car.published);
    for (std::size_t i = 0; i < rungs.size(); ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%.2ff", rungs[i]);
      out << (i ? ", " : "") << number;
    }
    out << "}},  // " << car.year << ", " << car.source << "\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: derive_sample_cars SAMPLE-CARS.CSV OUT.inc\n";
    return 2;
  }
  try {
    const std::string text = table(readCars(argv[1]));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) fail(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "derive_sample_cars: " << e.what() << "\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
