#pragma once
// The state that lives from one stage to the next for the whole run.

#include <cstdint>

#include "console/keys/key_codes.h"
#include "model/car_file.h"
#include "model/car_record.h"
#include "program/car_list_position.h"
#include "system/time/clock_tick.h"

namespace racetime {

struct ProgramState {
  float soundSwitch = 1;        // 1 = sound on, 0 = off
  float carScale = 0;           // set to 1 (Medium) by the title screen
  std::int16_t car1Number = 0;  // 0 = no first car chosen yet
  std::int16_t car2Number = 0;
  std::int16_t highestRecordTried = 0;
  // The race's pace: the time between its passes, one clock tick unless the
  // command line sets another.
  Nanos passInterval = kNanosPerClockTick;
  CarListPosition list;
  Key keyText;  // the result of the last keyboard poll
  CarRecord car1;
  CarRecord car2;
  // How results go into the car file, as the list's last open found its folder.
  ResultWriting resultWriting = ResultWriting::replaceFile;
  bool inPlaceSaid = false;  // the note that results are written in place, said once a run
};

}  // namespace racetime
