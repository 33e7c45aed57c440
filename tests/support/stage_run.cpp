/*
 * Plays a whole run of the program from a key script and gathers what it left: screens, tones,
 * exit status and the car file. Both runStages overloads end in runIn, which makes a temporary
 * folder current, writes CARS.REF there if asked, runs the program on a recording platform and
 * copies the results into a StageRun before the folder goes. The current folder belongs to the
 * whole process, so two runs must not overlap in threads. Idle points count from 1, which leaves 0
 * to mean none.
 */
#include "support/stage_run.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/main_flow.h"
#include "console/text/screen_text.h"
#include "support/test_console.h"

namespace racetime {

namespace {

void appendSingle(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
  out.append("   ");
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Runs in a folder of its own and goes back to the old one afterwards.
struct FolderOfItsOwn {
  FolderOfItsOwn() {
    char pattern[] = "/tmp/racetime-stage-XXXXXX";
    path = mkdtemp(pattern);
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~FolderOfItsOwn() {
    // Left first, so that the process never stands in a removed folder.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path, old;
};

}  // namespace

std::vector<FixtureCar> numberedCars(int count) {
  std::vector<FixtureCar> cars;
  for (int i = 1; i <= count; ++i) {
    FixtureCar car;
    car.name = "CAR " + std::to_string(i);
    car.transCode = static_cast<float>((i - 1) % 7 + 1);
    car.won = static_cast<float>(i % 5);
    car.lost = static_cast<float>(i % 3);
    cars.push_back(car);
  }
  return cars;
}

// A record is 25 bytes of name and 13 numbers of 4 + 3 bytes: 25 + 13 * 7 = 116. Longer names are
// cut and shorter ones padded, as one wrong length would shift every record after it.
std::string carFileBytes(const std::vector<FixtureCar>& cars) {
  std::string out;
  for (const FixtureCar& car : cars) {
    std::string name = car.name.substr(0, 25);
    name.resize(25, ' ');
    out += name;
    for (float value : car.curve) appendSingle(out, value);
    appendSingle(out, car.transCode);
    appendSingle(out, car.won);
    appendSingle(out, car.lost);
  }
  return out;
}

std::string StageRun::row(int k, int r) const { return readScreenRow(idleScreens.at(k - 1), r); }

const Screen& StageRun::idle(int k) const { return idleScreens.at(static_cast<std::size_t>(k - 1)); }

// `after` counts from 1 and the vector from 0, so the same number is already the index of the next
// point: with `after` 2 the search starts at index 2, idle point 3.
int StageRun::firstIdleShowing(int r, const std::string& text, int after) const {
  for (std::size_t k = static_cast<std::size_t>(std::max(after, 0)); k < idleScreens.size(); ++k)
    if (readScreenRow(idleScreens[k], r).find(text) != std::string::npos) return static_cast<int>(k) + 1;
  return 0;
}

std::vector<int> StageRun::idlesShowing(int r, const std::string& text) const {
  std::vector<int> found;
  for (int k = firstIdleShowing(r, text); k > 0; k = firstIdleShowing(r, text, k)) found.push_back(k);
  return found;
}

namespace {

StageRun runIn(const std::string& keys, const std::string& carFile, bool noCarFile, bool recordScreens,
               const StageSetup& setup) {
  // Declared first and so destroyed last: the relative name CARS.REF and the tone log hold until
  // the results are read.
  FolderOfItsOwn folder;
  if (!noCarFile) std::ofstream("CARS.REF", std::ios::binary) << carFile;
  HeadlessOptions options = TestConsole::withKeys(keys);
  options.toneLog = folder.path / "tones.log";
  options.startTimeOfDay = setup.startTimeOfDay;
  StageRun run;
  {
    // This block ends the platform's life before the tone log is read, so even what a destructor
    // writes there would be found.
    RecordingPlatform platform(std::move(options));
    platform.recording = recordScreens;
    platform.recordSleeps = setup.recordSleeps;
    platform.atIdle = setup.atIdle;
    Console console(platform);
    if (setup.prepare) setup.prepare(console);
    run.exitStatus = runProgram(console, setup.passInterval.value_or(kNanosPerClockTick));
    run.idleScreens = platform.seen;
    run.idleTimes = platform.seenAt;
    for (RecordingPlatform::Sleep& sleep : platform.slept) {
      run.sleepScreens.push_back(sleep.screen);
      run.sleepLengths.push_back(sleep.length);
    }
    run.finalScreen = console.screen;
  }
  std::istringstream tones(readFile(folder.path / "tones.log"));
  ToneLine line;
  while (tones >> line.startUnit >> line.frequencyHz >> line.durationUnits) run.tones.push_back(line);
  run.carFileExists = std::filesystem::exists("CARS.REF");
  if (run.carFileExists) {
    run.carFileAfter = readFile("CARS.REF");
    run.carFileTimeAfter = std::filesystem::last_write_time("CARS.REF");
  }
  return run;
}

}  // namespace

StageRun runStages(const std::string& keys, const std::string& carFile, bool noCarFile, bool recordScreens) {
  return runIn(keys, carFile, noCarFile, recordScreens, StageSetup{});
}

StageRun runStages(const std::string& keys, const std::string& carFile, const StageSetup& setup) {
  return runIn(keys, carFile, false, true, setup);
}

std::string raceKeys(int car1, int car2, const std::string& before) {
  return before + "S" + std::to_string(car1) + "{Enter}S" + std::to_string(car2) + "{Enter}xxxE";
}

std::vector<int> listedNumbers(const Screen& screen, int first, int last) {
  std::vector<int> numbers;
  for (int r = first; r <= last; ++r) {
    // A one-digit number is read past its leading blank, " 7" as 7; text that starts no number
    // makes stoi throw.
    const std::string digits = readScreenRow(screen, r).substr(3, 2);
    if (digits == "  ") continue;
    numbers.push_back(std::stoi(digits));
  }
  return numbers;
}

}  // namespace racetime
