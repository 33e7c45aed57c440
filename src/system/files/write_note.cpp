// The note's own file on POSIX systems (system/files/write_note_files.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "system/files/write_note_files.h"

namespace racetime {

// Device and inode numbers name the note, so it is found again whatever path the file was opened
// by.
std::filesystem::path notePath(const std::filesystem::path& noteFolder, int descriptor) {
  struct stat status {};
  if (noteFolder.empty() || ::fstat(descriptor, &status) != 0) return {};
  return noteFolder / ("in-place-" + std::to_string(static_cast<unsigned long long>(status.st_dev)) + "-" +
                       std::to_string(static_cast<unsigned long long>(status.st_ino)));
}

int openNote(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a FIFO of this name from hanging the open; O_NOFOLLOW makes a symbolic link
  // fail, which readNote takes as no note.
  return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

void removeNote(const std::filesystem::path& note) { ::unlink(note.c_str()); }

}  // namespace racetime
