#pragma once
// Where the paged car list stands: the list's own state, kept from one stage
// to the next while the list, the menu and the prompts take turns.

#include <cstdint>
#include <string>

#include "model/car_record.h"

namespace racetime {

struct CarListPosition {
  std::int16_t record = 0;      // the record being read
  float line = 1;               // the page line its row goes to, 1 to 16; 17 = page full
  CarRecord car;                // the record read last
  bool carEndOfFile = false;    // whether that read met the end of the file
  bool noCars = false;          // the car file holds no complete record
  std::int64_t carsInFile = 0;  // complete records, counted at the list entry
  std::string transText;        // transmission text of the last row printed
};

}  // namespace racetime
