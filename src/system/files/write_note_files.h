#pragma once
// What the notes of writes in place (system/files/write_note.h) ask of the
// system: the note's own file, one source file a system.

#include <filesystem>

namespace racetime {

// The note of the file `descriptor` is open on, in `noteFolder`: named by
// what stays the file's whatever its path, as a file written in place is
// never replaced (its device and inode; on Windows its volume and index).
// Empty when `noteFolder` is, or when the file cannot be looked at (errno
// set).
std::filesystem::path notePath(const std::filesystem::path& noteFolder, int descriptor);

// Opens the note at `path` for reading, never waiting (a FIFO of its name)
// and, where the system has them, never through a symbolic link: the open
// file, or -1.
int openNote(const std::filesystem::path& path);

// Removes the note at `path`; a note that cannot be removed stays.
void removeNote(const std::filesystem::path& note);

}  // namespace racetime
