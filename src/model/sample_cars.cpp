/*
 * Turns the built-in table of sample cars into car-file bytes, encoded on the first request and
 * kept for later ones.
 */
#include "model/sample_cars.h"

#include "model/car_record.h"

namespace racetime {

namespace {

constexpr SampleCar kSampleCars[] = {
#include "sample_cars.inc"
};

std::string encodeSampleCars() {
  std::string bytes;
  bytes.reserve(std::size(kSampleCars) * kCarRecordLength);
  for (const SampleCar& sample : kSampleCars) {
    // A fresh record for each car, so fields not set here keep CarRecord's own initial values.
    CarRecord car;
    car.name = sample.name;
    for (std::size_t k = 0; k < sample.curve.size(); ++k) car.curve[k] = sample.curve[k];
    car.transCode = sample.transCode;
    bytes += encodeCarRecord(car);
  }
  return bytes;
}

}  // namespace

std::span<const SampleCar> sampleCars() { return kSampleCars; }

const std::string& sampleCarFileBytes() {
  static const std::string bytes = encodeSampleCars();
  return bytes;
}

}  // namespace racetime
