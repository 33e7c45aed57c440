// Arbitrary bytes as a car file on disk: decoded record by record, listed
// through the file as the car list reads it, and a race result written back
// by replacing the file as a whole. Nothing may crash or misbehave, whatever
// the numbers hold, and the bytes must come back in the program's written
// form. Real files make this the slow one (their folder is kept on a memory
// file system where there is one); fuzz_car_file does the same over memory,
// many times faster.

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "model/car_file.h"
#include "support/test_console.h"
#include "system/files/record_file.h"

namespace {

using namespace racetime;

// The program's written form of a record: fillers blank, all else as read.
std::string writtenForm(std::string_view record) {
  std::string form(record);
  for (int field = 0; field < 13; ++field) form.replace(kNameBytes + kNumericFieldBytes * field + 4, 3, "   ");
  return form;
}

bool onMemoryFileSystem(const std::filesystem::path& folder) {
  struct statfs about {};
  return ::statfs(folder.c_str(), &about) == 0 && about.f_type == TMPFS_MAGIC;
}

// The scratch folder on a memory file system where there is one (/dev/shm,
// the user's runtime folder, the temporary folder), as the target then runs
// several times faster; on the temporary folder's disk otherwise.
std::filesystem::path makeScratchFolder() {
  std::vector<std::filesystem::path> places = {"/dev/shm"};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
    places.emplace_back(runtime);
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  places.push_back(temporary);
  std::string name;
  for (const std::filesystem::path& place : places) {
    if (!onMemoryFileSystem(place)) continue;
    name = (place / "racetime-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) break;
    name.clear();
  }
  const bool inMemory = !name.empty();
  if (!inMemory) {
    name = (temporary / "racetime-fuzz-XXXXXX").string();
    check(::mkdtemp(name.data()) != nullptr);
  }
  std::fprintf(stderr, "fuzz_car_file_disk: the car file in %s (%s)\n", name.c_str(),
               inMemory ? "a memory file system" : "no memory file system found");
  return name;
}

void removeScratchFolder();

const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = makeScratchFolder();
  // Registered once the folder exists, so it runs before the folder's destructor.
  [[maybe_unused]] static const bool removedAtExit = std::atexit(removeScratchFolder) == 0;
  return folder;
}

void removeScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder(), ignored);
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t records = size / kCarRecordLength;

  // The codec alone.
  for (std::size_t n = 0; n < records; ++n) {
    const std::string_view record = bytes.substr(n * kCarRecordLength, kCarRecordLength);
    const std::string written = encodeCarRecord(decodeCarRecord(record));
    check(written == writtenForm(record));
  }

  // Through the file: the list's reads up to the end of the file, then a
  // race result written back for the first and the last car.
  const std::filesystem::path file = scratchFolder() / "CARS.REF";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
  TestConsole test;
  Console& console = test.console;
  console.files.folder = scratchFolder();
  console.files.calls.syncFile = [](int) { return 0; };  // durability is not what is tested here
  openCarFile(console.files);
  check(carRecordCount(console.files) == static_cast<std::int64_t>(records));
  CarRecord first;
  CarRecord last;
  for (int n = 1;; ++n) {
    const CarRead read = readCar(console.files, n);
    if (read.endOfFile) break;
    if (n == 1) first = read.car;
    last = read.car;
  }
  closeAllFiles(console.files);
  if (records == 0) return 0;

  first.won += 1;
  last.lost += 1;
  const RaceResult result{1, first, static_cast<int>(records), last, true};
  check(writeRaceResult(console.files, result, ResultWriting::replaceFile) == ResultRecorded::recorded);
  const std::string after = readAll(file);
  check(after.size() == size);
  check(after.substr(0, kNameBytes) == bytes.substr(0, kNameBytes));
  const std::size_t lastStart = (records - 1) * kCarRecordLength;
  check(after.substr(lastStart, kCarRecordLength) == encodeCarRecord(last));
  if (records > 2) {  // the cars between are untouched, and so is a partial record
    check(after.substr(kCarRecordLength, lastStart - kCarRecordLength) ==
          bytes.substr(kCarRecordLength, lastStart - kCarRecordLength));
  }
  check(after.substr(records * kCarRecordLength) == bytes.substr(records * kCarRecordLength));
  check(std::distance(std::filesystem::directory_iterator(scratchFolder()), {}) == 1);  // no copy left
  return 0;
}
