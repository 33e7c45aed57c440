#pragma once
// The state that lives from one stage to the next for the whole run.

#include <cstdint>
#include <string>

#include "cars/car_file.h"
#include "console/key_queue.h"

namespace racetime {

struct ProgramState {
  float soundSwitch = 1;  // 1 = sound on, 0 = off
  float carScale = 0;     // set to 1 (Medium) by the title screen
  std::int16_t car1Number = 0;  // 0 = no first car chosen yet
  std::int16_t car2Number = 0;
  std::int16_t highestRecordTried = 0;
  // List position: the record being read and the page line its row goes to.
  std::int16_t listRecord = 0;
  float listLine = 1;
  CarRecord listCar;              // the record read last by the list
  bool listCarEndOfFile = false;  // whether that read met the end of the file
  bool listHasNoCars = false;     // the car file holds no complete record
  std::int64_t carsInFile = 0;    // complete records, counted at the list entry
  std::string transText;  // transmission text of the last row printed
  Key keyText;            // the result of the last keyboard poll
  CarRecord car1;
  CarRecord car2;
};

}  // namespace racetime
