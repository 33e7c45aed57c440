#pragma once
// A whole headless run of the program in a folder of its own, with a car file
// made by the test: the screens at each idle point, the tones, the file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"

namespace racetime {

struct FixtureCar {
  std::string name;
  float transCode = 3;
  float won = 0;
  float lost = 0;
  float curve[10] = {3, 4.5f, 6.1f, 8, 10.2f, 13, 0, 0, 0, 0};
};

// `count` cars named "CAR 1", "CAR 2", ... with codes cycling 1 to 7.
std::vector<FixtureCar> numberedCars(int count);
// The 116-byte records of the car file, as the program writes them.
std::string carFileBytes(const std::vector<FixtureCar>& cars);

struct ToneLine {
  std::int64_t startUnit;
  int frequencyHz;
  int durationUnits;
  bool operator==(const ToneLine&) const = default;
};

struct StageRun {
  int exitStatus = -1;
  std::vector<Screen> idleScreens;  // the screen at each idle point, in order
  Screen finalScreen;
  std::vector<ToneLine> tones;
  std::string carFileAfter;         // the car file's bytes at the end
  bool carFileExists = false;

  // Text row `row` (1 to 25) of the screen at idle point `k` (1 = the first).
  std::string row(int k, int row) const;
  // The screen at idle point `k` (1 = the first).
  const Screen& idle(int k) const;
  // The first idle point after idle point `after` whose screen shows `text`
  // somewhere on row `row`; 0 if none.
  int firstIdleShowing(int row, const std::string& text, int after = 0) const;
  // Every idle point whose screen shows `text` somewhere on row `row`, in order.
  std::vector<int> idlesShowing(int row, const std::string& text) const;
};

// Runs the program headless in a fresh folder. `carFile` is written as
// CARS.REF first unless `noCarFile`.
// With `recordScreens` false only the final screen is kept.
StageRun runStages(const std::string& keys, const std::string& carFile, bool noCarFile = false,
                   bool recordScreens = true);

// Rows `first` to `last` of a screen, columns 4 and 5: the list numbers shown.
std::vector<int> listedNumbers(const Screen& screen, int first = 4, int last = 19);

}  // namespace racetime
