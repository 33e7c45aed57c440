#pragma once
// What `check` finds in a car file: faults the program would race with
// without a word, or that a hand edit left behind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/car_record.h"

namespace racetime {

struct Finding {
  std::int64_t record;  // 0: the file as a whole
  std::string text;
};

// One car's faults: NaN, infinite, negative or falling times, a transCode
// that is not a whole number from 1 to 7, counts that are not whole or are
// negative, a name holding control bytes.
std::vector<std::string> checkCar(const CarRecord& car);

// Every record's faults in order, then a partial record at the end.
std::vector<Finding> checkCarFile(std::string_view bytes);

}  // namespace racetime
