#pragma once
// A whole headless run of the program in a folder of its own, with a car file
// made by the test: the screens at each idle point, the tones, the file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "system/time/nanos.h"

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

struct Console;

// How a run is set up beyond its keys and its car file.
struct StageSetup {
  Nanos startTimeOfDay = 12LL * 3600 * kNanosPerSecond;
  std::optional<Nanos> passInterval;  // one clock tick unless set
  // Called before the program starts, in the run's folder with CARS.REF
  // written: to change the file's mode or time, or the console's file calls.
  std::function<void(Console&)> prepare;
  // Keep the screen at every timed wait too (a pause, a pass): for short runs.
  bool recordSleeps = false;
  // Called at each idle point (1 = the first) before its key is pressed.
  std::function<void(int idlePoint)> atIdle;
};

struct StageRun {
  int exitStatus = -1;
  std::vector<Screen> idleScreens;   // the screen at each idle point, in order
  std::vector<Nanos> idleTimes;      // the virtual time of each idle point
  std::vector<Screen> sleepScreens;  // with recordSleeps: the screen at each timed wait
  std::vector<Nanos> sleepLengths;   // and each wait's length
  Screen finalScreen;
  std::vector<ToneLine> tones;
  std::string carFileAfter;  // the car file's bytes at the end
  bool carFileExists = false;
  std::filesystem::file_time_type carFileTimeAfter;  // its modification time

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
StageRun runStages(const std::string& keys, const std::string& carFile, const StageSetup& setup);

// The keys of one race: `before` at the first menu, cars `car1` and `car2`
// chosen, a key for the chart, the start and the continue prompt, then E at
// the menu.
std::string raceKeys(int car1, int car2, const std::string& before = "");

// Rows `first` to `last` of a screen, columns 4 and 5: the list numbers shown.
std::vector<int> listedNumbers(const Screen& screen, int first = 4, int last = 19);

}  // namespace racetime
