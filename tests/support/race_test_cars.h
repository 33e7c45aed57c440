#pragma once
// Cars whose races the tests work out by hand.

#include <algorithm>
#include <array>
#include <string>

#include "support/stage_run.h"

namespace racetime {

inline FixtureCar raceCar(const std::string& name, const std::array<float, 10>& curve, float won = 0, float lost = 0) {
  FixtureCar car;
  car.name = name;
  std::copy(curve.begin(), curve.end(), car.curve);
  car.won = won;
  car.lost = lost;
  return car;
}

// Six times of 0 and no 90 mph time: band 2 at the second pass (the first
// clock above 0), band 7 and so the end of its data at the seventh. It has
// come 1 + 2 + ... + 6 = 21 car scales by then.
inline FixtureCar quickToItsEnd(const std::string& name = "QUICK TO ITS END") {
  return raceCar(name, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Every time negative: a band up from the first pass, and data to 100 mph.
// After six passes it has come 2 + 3 + ... + 7 = 27 car scales, and in band
// 8 at the seventh pass it has not reached its last band.
inline FixtureCar climbsFromTheStart(const std::string& name = "CLIMBS FROM THE START") {
  return raceCar(name, {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0});
}

inline std::string padded(std::string name) {
  name.resize(25, ' ');
  return name;
}

}  // namespace racetime
