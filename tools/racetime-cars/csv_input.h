#pragma once
// What an import reads and where it keeps the cars it has read. The CSV is
// read from start to end as its bytes come: a file, a pipe or a FIFO, a
// terminal, or standard input ("-"). The cars go, as records, into a spool
// beside the car file (a file of no name in the car file's folder, gone when
// it is closed or the editor ends, however it ends), so that the car file's
// lock is taken, and the file changed, only once the whole input has been
// read and checked, and memory does not grow with the input.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "system/files/file_calls.h"

namespace racetime {

class CsvInput {
 public:
  // Opens `name` ("-": standard input); a FIFO waits for its writer, as a
  // shell's reader does. Throws CommandFailure "cannot read NAME: reason".
  explicit CsvInput(const std::string& name);
  ~CsvInput();
  CsvInput(const CsvInput&) = delete;
  CsvInput& operator=(const CsvInput&) = delete;

  // Fills the start of `bytes`; 0 at the end of the input.
  std::size_t read(std::span<char> bytes);
  // A regular file, whose end is its own; anything else may be cut short.
  bool regularFile() const { return regular_; }
  // The input as messages name it: the path, or "standard input".
  const std::string& shownName() const { return shownName_; }

 private:
  int descriptor_ = -1;
  bool ownDescriptor_ = false;
  bool regular_ = false;
  std::string shownName_;
};

class RecordSpool {
 public:
  // Made in the folder of `carFile`. Throws CommandFailure.
  explicit RecordSpool(const std::filesystem::path& carFile);
  ~RecordSpool();
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;

  void put(std::string_view bytes);
  std::int64_t size() const { return size_; }
  // Reads from `position`; returns how many bytes came.
  std::size_t readAt(std::int64_t position, std::span<char> bytes) const;

 private:
  int descriptor_ = -1;
  std::int64_t size_ = 0;
  std::filesystem::path carFile_;
  FileCalls calls_ = systemFileCalls();
};

}  // namespace racetime
