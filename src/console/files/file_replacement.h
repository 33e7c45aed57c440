#pragma once
// Files that appear whole or not at all: new content is written to a file of
// its own beside the target, flushed to disk, and only then given the
// target's name. A crash, a kill or a full disk on the way leaves the target
// as it was.

#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "console/files/file_calls.h"

namespace racetime {

// Follows symbolic links from `path` to the path of the file they finally
// name, which need not exist. Error 76 after 40 links.
std::filesystem::path resolveLinks(const std::filesystem::path& path);

// A new empty file in the folder of `target` under a hidden name of its own
// (".NAME.<pid>-<n>.tmp"), open for reading and writing, with `mode` less the
// umask; `copiesMade` numbers the names.
struct NewFile {
  int descriptor = -1;
  std::filesystem::path path;
};
NewFile createFileBeside(unsigned& copiesMade, const std::filesystem::path& target, mode_t mode);

// Closes and removes a new file that did not take its target's place. Never
// throws; safe on an empty NewFile.
void discardNewFile(NewFile& file);

// Flushes the folder holding `path`, so that a rename or link in it lasts.
// Returns 0 or the errno; a file system that cannot flush folders (EINVAL)
// counts as flushed.
int syncFolderOf(const FileCalls& calls, const std::filesystem::path& path);

// Creates `target` holding `bytes`, unless a file of that name appears first
// (then that file is kept).
void createHolding(const FileCalls& calls, unsigned& copiesMade, const std::filesystem::path& target,
                   std::string_view bytes);

}  // namespace racetime
