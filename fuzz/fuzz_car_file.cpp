// Arbitrary bytes as a car file, over memory: every record decoded and encoded
// again, the records read as the list reads them, and a race result's two
// records written back in place. Nothing may crash or misbehave, whatever the
// numbers hold (NaN, infinities, denormals), and the bytes must come back in
// the program's written form. The file is opened once for real; its bytes then
// live in memory behind the file-call seam, so a run makes no system call.
// fuzz_car_file_disk goes through real files and replaces the file as a whole;
// fuzz_template prints arbitrary numbers through the list's row template.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "model/car_file.h"
#include "support/test_console.h"
#include "support/test_folder.h"
#include "system/files/record_file.h"

namespace {

using namespace racetime;

// Whether `written` is the program's written form of `record`: fillers
// blank, all else as read.
bool isWrittenForm(std::string_view written, std::string_view record) {
  char form[kCarRecordLength];
  std::memcpy(form, record.data(), sizeof form);
  for (std::size_t at = kNameBytes + 4; at < sizeof form; at += kNumericFieldBytes) std::memset(form + at, ' ', 3);
  return written.size() == sizeof form && std::memcmp(written.data(), form, sizeof form) == 0;
}

// One console for the whole run, its car file open as file 1 with its bytes
// in `bytes`.
struct MemoryCarFile {
  MemoryCarFile() {
    console.files.folder = folder.path;
    writeFileBytes(folder.path / std::string(kCarFileName), "");
    openCarFile(console.files);
    FileCalls& calls = console.files.calls;
    calls.readAt = [this](int, void* out, std::size_t count, std::int64_t position) -> long {
      const auto at = static_cast<std::size_t>(position);
      if (at >= bytes.size()) return 0;
      const std::size_t got = std::min(count, bytes.size() - at);
      std::memcpy(out, bytes.data() + at, got);
      return static_cast<long>(got);
    };
    calls.writeAt = [this](int, const void* in, std::size_t count, std::int64_t position) -> long {
      const auto at = static_cast<std::size_t>(position);
      if (bytes.size() < at + count) bytes.resize(at + count, '\0');
      std::memcpy(bytes.data() + at, in, count);
      return static_cast<long>(count);
    };
    calls.sizeOf = [this](int) { return static_cast<std::int64_t>(bytes.size()); };
  }

  TestFolder folder;
  TestConsole test;
  Console& console = test.console;
  std::string bytes;
};

MemoryCarFile& carFile() {
  static MemoryCarFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t records = size / kCarRecordLength;

  // The codec alone.
  for (std::size_t n = 0; n < records; ++n) {
    const std::string_view record = input.substr(n * kCarRecordLength, kCarRecordLength);
    check(isWrittenForm(encodeCarRecord(decodeCarRecord(record)), record));
  }

  // The list's reads, record by record up to the end of the file.
  MemoryCarFile& file = carFile();
  file.bytes.assign(input);
  check(carRecordCount(file.console.files) == static_cast<std::int64_t>(records));
  CarRecord first;
  CarRecord last;
  for (int n = 1;; ++n) {
    const CarRead read = readCar(file.console.files, n);
    if (read.endOfFile) {
      check(n == static_cast<int>(records) + 1);
      break;
    }
    if (n == 1) first = read.car;
    last = read.car;
  }
  check(file.bytes == input);
  if (records == 0) return 0;

  // A race result for the first car and the last, written in place.
  first.won += 1;
  last.lost += 1;
  const auto put = [&](int recordNumber, const CarRecord& car) {
    const std::string record = encodeCarRecord(car);
    std::copy(record.begin(), record.end(), recordBytes(file.console.files, kCarFileNumber).begin());
    putRecord(file.console.files, kCarFileNumber, recordNumber);
  };
  put(1, first);
  put(static_cast<int>(records), last);
  const std::string_view after = file.bytes;
  check(after.size() == size);
  const std::size_t lastStart = (records - 1) * kCarRecordLength;
  check(after.substr(lastStart, kCarRecordLength) == encodeCarRecord(last));
  if (records > 1) check(after.substr(0, kCarRecordLength) == encodeCarRecord(first));
  if (records > 2)  // the cars between are untouched, and so is a partial record
    check(after.substr(kCarRecordLength, lastStart - kCarRecordLength) ==
          input.substr(kCarRecordLength, lastStart - kCarRecordLength));
  check(after.substr(records * kCarRecordLength) == input.substr(records * kCarRecordLength));
  return 0;
}
