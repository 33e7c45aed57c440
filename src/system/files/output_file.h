#pragma once
// The files a run writes besides the car file: screen shots, the tone log,
// recordings. Each goes through the file writer (system/files/file_writer.h):
// a regular file appears whole or not at all, a link is followed to the file
// it leads to, a device, a pipe or an open descriptor (/dev/stdout) is written
// directly. An output is finished even when a signal asks the program to end.
// Errors come back as one line for the user: "PATH: the reason".

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "system/files/file_calls.h"

namespace racetime {

class FileWriter;

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Called by the platforms as an output begins, is written and ends. Each
  // returns false and sets `error` on a failure; after one, the output is
  // given up (a hidden file removed, the old file kept) and later calls fail
  // too. `sweepsLeftovers` as in WriteOptions: shots, written by the
  // hundred, sweep their folder at the first only. Each blocks as long as the
  // system takes to write; a pipe's reader decides how long.
  bool open(const std::filesystem::path& path, std::string& error, bool sweepsLeftovers = true);
  bool write(std::string_view bytes, std::string& error);
  // Writes out what is buffered and puts the file in place.
  bool complete(std::string& error);

  bool isOpen() const;

 private:
  bool failed(std::string& error, const std::string& reason);

  FileCalls calls_ = systemFileCalls();
  std::unique_ptr<FileWriter> writer_;
  std::filesystem::path path_;  // as the user named it, for messages
};

// A whole output file at once.
bool writeOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                     bool sweepsLeftovers = true);

}  // namespace racetime
