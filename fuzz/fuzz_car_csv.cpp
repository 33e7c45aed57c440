// Arbitrary bytes as a CSV file for the car editor's import, over memory.
// Nothing may crash; an import either takes nothing or gives whole records
// in the program's written form holding only values the editor takes, and
// those export and import again as the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "car_csv.h"
#include "model/car_file.h"

namespace {

using namespace racetime;

void check(bool holds) {
  if (!holds) std::abort();
}

bool whole(float value, float least, float most) {
  return std::isfinite(value) && std::trunc(value) == value && value >= least && value <= most;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CsvImport imported = importCsv(text);
  if (!imported.error.empty()) {
    check(imported.records.empty());
    return 0;
  }
  check(imported.records.size() % kCarRecordLength == 0);
  std::vector<CarRecord> cars;
  for (std::size_t at = 0; at < imported.records.size(); at += kCarRecordLength) {
    const std::string_view record = std::string_view(imported.records).substr(at, kCarRecordLength);
    const CarRecord car = decodeCarRecord(record);
    check(encodeCarRecord(car) == record);  // blank fillers: the written form
    check(whole(car.transCode, 1, 7));
    check(whole(car.won, 0, 16777216) && whole(car.lost, 0, 16777216));
    for (int k = 0; k < 8; ++k) check(std::isfinite(car.curve[k]) && car.curve[k] >= 0);
    check(std::isfinite(car.curve[8]) && std::isfinite(car.curve[9]));
    cars.push_back(car);
  }
  const CsvImport again = importCsv(exportCsv(cars));
  check(again.error.empty());
  check(again.records == imported.records);
  return 0;
}
