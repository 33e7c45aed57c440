// Replacing the car file, as a race's result does: the old bytes copied into
// a new file beside it, two records rewritten in the copy, the copy put in the
// old file's place. Its floor: the same bytes written whole as a new file in
// the same way, with nothing to copy. Both in a folder on a memory file
// system where there is one and without the flushes to disk, so that what is
// measured is the program's own work and not the disk's.

#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/car_record.h"
#include "model/sample_cars.h"
#include "system/files/record_file.h"

namespace racetime {
namespace {

// A folder of its own on /dev/shm when that is a memory file system, on the
// temporary folder otherwise.
struct ScratchFolder {
  ScratchFolder() {
    struct statfs about {};
    const std::filesystem::path base = ::statfs("/dev/shm", &about) == 0 && about.f_type == TMPFS_MAGIC
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "racetime-bench-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// The sample cars over and over, `records` of them.
std::string carFileOf(std::int64_t records) {
  const std::string_view samples = sampleCarFileBytes();
  std::string bytes;
  while (bytes.size() < static_cast<std::size_t>(records) * kCarRecordLength)
    bytes.append(samples.substr(0, std::min(samples.size(), records * kCarRecordLength - bytes.size())));
  return bytes;
}

struct CarFileBench {
  explicit CarFileBench(std::int64_t records) : bytes(carFileOf(records)) {
    files.folder = folder.path;
    files.calls.syncFile = [](int) { return 0; };
    std::ofstream(folder.path / "CARS.REF", std::ios::binary) << bytes;
  }
  ScratchFolder folder;
  RecordFiles files;
  std::string bytes;
};

// A race's result: records 1 and 2 rewritten in a copy of the whole file.
void BM_CarFileReplaced(benchmark::State& state) {
  CarFileBench bench(state.range(0));
  for (auto _ : state) {
    openReplacement(bench.files, 1, "CARS.REF", kCarRecordLength);
    getRecord(bench.files, 1, 1);
    putRecord(bench.files, 1, 1);
    getRecord(bench.files, 1, 2);
    putRecord(bench.files, 1, 2);
    commitReplacement(bench.files, 1);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_CarFileReplaced)->Arg(16)->Arg(1000);

// The floor: the same bytes written whole as the file's replacement.
void BM_CarFileWrittenWhole(benchmark::State& state) {
  CarFileBench bench(state.range(0));
  for (auto _ : state) replaceWholeFile(bench.files, bench.folder.path / "CARS.REF", bench.bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_CarFileWrittenWhole)->Arg(16)->Arg(1000);

}  // namespace
}  // namespace racetime
