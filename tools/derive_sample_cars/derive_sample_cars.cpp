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
// A car's ladder: time against speed is a monotone piecewise cubic (PCHIP:
// Fritsch-Carlson, the slopes at inner points the weighted harmonic mean of
// the neighbouring secants, the end slopes the three-point formula kept
// shape-preserving) through (0 mph, 0 s) and the published points, so every
// published time comes back as published. A rung above the highest published
// speed is 0 (no data), except the 70 and 80 mph rungs, which every car needs:
// they continue the parabola through the last three points, which leaves the
// last published point with the cubic's own end slope. Derived times are
// rounded to hundredths of a second.
//
// Names longer than the car file's 25 bytes are shortened by a fixed table;
// two cars of one name get their year. Gearboxes are named "N-speed manual"
// or "N-speed automatic" (the real one, where the car file has no code for
// it, in brackets) and become the codes 1 to 7.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cars/car_file.h"

namespace {

using racetime::kNameBytes;
constexpr int kFirstRung = 30;
constexpr int kLastRung = 100;
constexpr int kRungStep = 10;
constexpr int kNeededRungs[] = {70, 80};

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
const std::map<std::string, int> kTransmissionCodes = {
    {"6-speed manual", 1},    {"5-speed manual", 2},    {"4-speed manual", 3},   {"3-speed manual", 4},
    {"5-speed automatic", 5}, {"4-speed automatic", 6}, {"3-speed automatic", 7},
};

struct Point {
  double speed;
  double seconds;
};

struct Car {
  std::string name;
  std::string year;
  int transCode = 0;
  std::vector<Point> points;  // (0, 0) first, then the published times by speed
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
    car.points.push_back({0, 0});
    for (const auto& [speed, index] : speedColumns)
      if (!cells[index].empty()) car.points.push_back({speed, std::stod(cells[index])});
    for (std::size_t i = 1; i < car.points.size(); ++i)
      if (!(car.points[i].seconds > car.points[i - 1].seconds)) fail(where + "times must grow with speed");
    if (car.points.size() < 3) fail(where + "needs at least two published times");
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

double sign(double x) { return (x > 0) - (x < 0); }

// Slopes of the monotone cubic at the points.
std::vector<double> pchipSlopes(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  std::vector<double> h(n - 1), delta(n - 1), d(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = p[i + 1].speed - p[i].speed;
    delta[i] = (p[i + 1].seconds - p[i].seconds) / h[i];
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (delta[i - 1] * delta[i] <= 0) {
      d[i] = 0;
    } else {
      const double w1 = 2 * h[i] + h[i - 1];
      const double w2 = h[i] + 2 * h[i - 1];
      d[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
    }
  }
  // One end: h0 the end interval, h1 its neighbour.
  const auto endSlope = [](double h0, double h1, double delta0, double delta1) {
    double slope = ((2 * h0 + h1) * delta0 - h0 * delta1) / (h0 + h1);
    if (sign(slope) != sign(delta0)) slope = 0;
    else if (sign(delta0) != sign(delta1) && std::fabs(slope) > 3 * std::fabs(delta0)) slope = 3 * delta0;
    return slope;
  };
  d[0] = endSlope(h[0], h[1], delta[0], delta[1]);
  d[n - 1] = endSlope(h[n - 2], h[n - 3], delta[n - 2], delta[n - 3]);
  return d;
}

double pchip(const std::vector<Point>& p, const std::vector<double>& d, double speed) {
  std::size_t i = 0;
  while (i + 2 < p.size() && speed > p[i + 1].speed) ++i;
  const double h = p[i + 1].speed - p[i].speed;
  const double t = (speed - p[i].speed) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p[i].seconds + (t3 - 2 * t2 + t) * h * d[i] + (-2 * t3 + 3 * t2) * p[i + 1].seconds +
         (t3 - t2) * h * d[i + 1];
}

// The parabola through the last three points, at `speed`.
double extendParabola(const std::vector<Point>& p, double speed) {
  const Point& a = p[p.size() - 3];
  const Point& b = p[p.size() - 2];
  const Point& c = p[p.size() - 1];
  const double ab = (b.seconds - a.seconds) / (b.speed - a.speed);
  const double bc = (c.seconds - b.seconds) / (c.speed - b.speed);
  const double curvature = (bc - ab) / (c.speed - a.speed);
  return c.seconds + (speed - c.speed) * (bc + curvature * (speed - b.speed));
}

std::vector<double> ladder(const Car& car) {
  const std::vector<double> slopes = pchipSlopes(car.points);
  const double highest = car.points.back().speed;
  std::vector<double> rungs;
  for (int speed = kFirstRung; speed <= kLastRung; speed += kRungStep) {
    double seconds = 0;
    if (speed <= highest)
      seconds = pchip(car.points, slopes, speed);
    else if (std::find(std::begin(kNeededRungs), std::end(kNeededRungs), speed) != std::end(kNeededRungs))
      seconds = extendParabola(car.points, speed);
    rungs.push_back(std::round(seconds * 100) / 100);
  }
  double last = 0;
  for (const double seconds : rungs) {
    if (seconds == 0) continue;
    if (!(seconds > last)) fail(car.name + ": the derived ladder does not grow");
    last = seconds;
  }
  return rungs;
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
    const std::vector<double> rungs = ladder(car);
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
