#pragma once
// The files a run writes besides the car file: screen shots, the tone log.
// A regular file (new or old) is written under a hidden name of its own
// beside it and renamed into place only when complete, so a failed or
// interrupted write never leaves an empty or half file. The rename replaces
// a symbolic link or a hard link itself, never the file it leads to: no link
// planted in a shots folder can lead a shot onto the car file or anywhere
// else. Anything else that is already there (a terminal, a pipe, /dev/null,
// also through a link such as /dev/stdout) is written directly.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace racetime {

// The path that `path` finally names once symbolic links are resolved, in a
// canonical form; the file itself need not exist.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Whether `a` and `b` name one file: the same device and inode when both
// exist, or the same path once symbolic links are resolved (a file that is
// not there yet).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

class OutputFile {
 public:
  OutputFile() = default;
  // An output never completed is removed; the old file stays.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each returns false and sets `error` ("PATH: the system's reason") on a
  // failure; after one, the output is abandoned and later calls fail too.
  bool open(const std::filesystem::path& path, std::string& error);
  bool write(std::string_view bytes, std::string& error);
  // Writes out what is buffered and puts the file in place.
  bool complete(std::string& error);

  bool isOpen() const { return file_ != nullptr; }

 private:
  bool failed(std::string& error, int errnoValue);
  void abandon();

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;       // as the user named it, for messages
  std::filesystem::path target_;     // the name the rename replaces
  std::filesystem::path temporary_;  // empty when written directly
};

// A whole output file at once.
bool writeOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace racetime
