#pragma once
// The sample cars a new car file starts with: real cars whose ladders are
// derived from published road-test times (data/sample-cars.csv, through
// model/ladder_derivation, by tools/derive_sample_cars at build time).

#include <array>
#include <span>
#include <string>

namespace racetime {

struct SampleCar {
  const char* name;  // at most 25 bytes
  float transCode;   // 1 to 7
  // Seconds to 30, 40, ... 100 mph; 0 = no data (only for 90 and 100 mph).
  std::array<float, 8> curve;
};

std::span<const SampleCar> sampleCars();

// The sample cars as car-file records, in order, with no wins or losses
// (made once).
const std::string& sampleCarFileBytes();

}  // namespace racetime
