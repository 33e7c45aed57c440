#pragma once
// What `check` finds in a car file: faults the program would race with
// without a word, or that a hand edit left behind.

#include <cstdint>
#include <string>
#include <vector>

#include "model/car_record.h"

namespace racetime {

// Records racetime can reach: its list counts them in 16 bits.
constexpr std::int64_t kReachableRecords = 32767;

// One car's faults: NaN, infinite, negative or falling times, a transCode
// that is not a whole number from 1 to 7, counts that are not whole, are
// negative, or are 16777216 or more (which a race no longer raises), a name holding
// control bytes.
std::vector<std::string> checkCar(const CarRecord& car);

// The faults of a file of `length` bytes as a whole: records past the ones
// racetime reaches, and a partial record at the end.
std::vector<std::string> checkFileLength(std::int64_t length);

// What to say of the records `first` to `last` (from 1) when any of them lie
// past the ones racetime reaches, or an empty text.
std::string unreachableRecords(std::int64_t first, std::int64_t last);

}  // namespace racetime
